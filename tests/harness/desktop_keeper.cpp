// Holds the test run's desktop open from the boot of its Wine server to the teardown.
//
// Wine starts the desktop's own process (explorer.exe /desktop) for the first program that needs
// the desktop, with that program's standard error as its own, and ends it a moment after the
// last program has left the desktop. A test program that happened to start it would leave ctest
// waiting on its output pipe for as long as other tests keep the desktop busy: a test that passed
// and then "did not exit". Started by the boot with null output and never ending by itself,
// this program makes the desktop once, with nothing inherited, and keeps it.
//
// Usage: desktop_keeper READY_FILE — the file is created once the desktop exists.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR ready_file, int) {
  if (!GetDesktopWindow()) return 1;
  HANDLE ready = CreateFileW(ready_file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 2;
  CloseHandle(ready);
  Sleep(INFINITE);
  return 0;
}
