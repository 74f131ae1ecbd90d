#include "payload/unwritten_files.h"

#include <mutex>

namespace {

// Taken only on the rare failure path and by the check after the unpacking.
std::mutex Lock;
bool Noted = false;
std::wstring FirstPath;
DWORD FirstError = 0;

}  // namespace

void NoteUnwrittenFile(const std::wstring& path, DWORD error) {
  std::lock_guard<std::mutex> hold(Lock);
  if (Noted) return;
  Noted = true;
  FirstPath = path;
  FirstError = error;
}

bool FirstUnwrittenFile(std::wstring* path, DWORD* error) {
  std::lock_guard<std::mutex> hold(Lock);
  if (!Noted) return false;
  *path = FirstPath;
  *error = FirstError;
  return true;
}

void ForgetUnwrittenFiles() {
  std::lock_guard<std::mutex> hold(Lock);
  Noted = false;
  FirstPath.clear();
  FirstError = 0;
}
