// A one-connection HTTP server on 127.0.0.1 for the feedback request: it records the request
// and answers 200, or with `silent` accepts, reads and never answers until the client gives up.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

struct LocalServer {
  // Listens on `wantedPort`, or on a free port when it is 0; `listening` tells whether it could.
  explicit LocalServer(bool silent, unsigned short wantedPort = 0);
  ~LocalServer();
  std::wstring Url() const { return L"http://127.0.0.1:" + std::to_wstring(port); }

  // Whether the one request has been taken (and answered, unless silent) within `limitMs`.
  bool WaitFinished(DWORD limitMs);
  std::string Request();
  std::string Body();

  bool silent;
  bool listening = false;
  SOCKET listener = INVALID_SOCKET;
  unsigned short port = 0;
  HANDLE thread = nullptr;
  std::mutex guard;
  std::string request;
  std::atomic<bool> finished{false};
  std::atomic<bool> closedByClient{false};

 private:
  static DWORD WINAPI Serve(LPVOID self);
  // The header and as many body bytes as its Content-Length says.
  bool Complete(const std::string& text) const;
};
