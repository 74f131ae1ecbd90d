/*
 * Listens on the loopback address, takes one connection on a thread of its own and gathers the
 * incoming bytes in request under guard. The constructor binds and starts that thread; Serve then
 * alternates between Complete and recv until the request is whole, or with silent until the client
 * closes or a read fails. It sets finished last, so a test calls WaitFinished before it looks at
 * Request or Body.
 */
#include "tests/support/local_server.h"
#include "tests/support/machine_pace.h"

LocalServer::LocalServer(bool silent, unsigned short wantedPort) : silent(silent) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // A fixed port is the one a build was made to send to: no other program may share it.
  BOOL exclusive = TRUE;
  setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof(exclusive));
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(wantedPort);
  listening = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
              listen(listener, 1) == 0;
  // With wantedPort 0 the system picks the port at bind, so the real number has to be read back
  // for Url.
  int length = sizeof(address);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  thread = CreateThread(nullptr, 0, Serve, this, 0, nullptr);
}

LocalServer::~LocalServer() {
  closesocket(listener);  // ends a pending accept
  WaitForSingleObject(thread, 20000);
  CloseHandle(thread);
  WSACleanup();
}

DWORD WINAPI LocalServer::Serve(LPVOID self) {
  auto* server = static_cast<LocalServer*>(self);
  SOCKET client = accept(server->listener, nullptr, nullptr);
  if (client == INVALID_SOCKET) return 0;
  DWORD limit = 20000;  // never outlive the test by much
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit),
             sizeof(limit));
  std::string text;
  char buffer[4096];
  for (;;) {
    // Tested before each recv: a client that has sent everything waits for its answer, and one
    // more read would block until the time-out.
    if (!server->silent && server->Complete(text)) break;
    const int got = recv(client, buffer, sizeof(buffer), 0);
    if (got <= 0) {
      // Zero means the client closed its side; a negative result, such as the 20 s time-out,
      // leaves closedByClient false.
      server->closedByClient = got == 0;
      break;
    }
    std::lock_guard<std::mutex> lock(server->guard);
    server->request.append(buffer, got);
    text = server->request;
  }
  if (!server->silent) {
    const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    send(client, answer, sizeof(answer) - 1, 0);
  }
  closesocket(client);
  server->finished = true;
  return 0;
}

bool LocalServer::Complete(const std::string& text) const {
  const size_t end = text.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  const size_t field = text.find("Content-Length: ");
  if (field == std::string::npos || field > end) return true;
  // The field name with its colon and space is 16 characters long. With the blank line found at 60
  // and a length of 5, the text must reach 60 + 4 + 5 = 69 bytes.
  return text.size() >= end + 4 + std::stoul(text.substr(field + 16));
}

bool LocalServer::WaitFinished(DWORD limitMs) {
  return WaitUntil([this] { return finished.load(); }, limitMs, 20);
}

std::string LocalServer::Request() {
  std::lock_guard<std::mutex> lock(guard);
  return request;
}

std::string LocalServer::Body() {
  const std::string text = Request();
  const size_t end = text.find("\r\n\r\n");
  return end == std::string::npos ? "" : text.substr(end + 4);
}
