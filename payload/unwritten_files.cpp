#include "payload/unwritten_files.h"

namespace {

// Taken only on the rare failure path and by the check after the unpacking.
SRWLOCK Lock = SRWLOCK_INIT;

struct Hold {
  Hold() { AcquireSRWLockExclusive(&Lock); }
  ~Hold() { ReleaseSRWLockExclusive(&Lock); }
};

bool Noted = false;
std::wstring FirstPath;
DWORD FirstError = 0;

}  // namespace

void NoteUnwrittenFile(const std::wstring& path, DWORD error) {
  Hold hold;
  if (Noted) return;
  Noted = true;
  FirstPath = path;
  FirstError = error;
}

bool FirstUnwrittenFile(std::wstring* path, DWORD* error) {
  Hold hold;
  if (!Noted) return false;
  *path = FirstPath;
  *error = FirstError;
  return true;
}

void ForgetUnwrittenFiles() {
  Hold hold;
  Noted = false;
  FirstPath.clear();
  FirstError = 0;
}
