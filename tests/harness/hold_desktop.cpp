// Holds the test run's desktop open for as long as the Wine server lives (the teardown ends it).
//
//   hold_desktop MARKER   creates the desktop, then the file MARKER, and stays
//
// Wine starts the desktop's process (explorer.exe /desktop) from whichever program first needs a
// window, hands it that program's Unix stderr, and ends it a second after its last program has
// gone. Started by a test program, it keeps the test's output pipe open, and ctest waits for that
// pipe long after the test has ended: until the whole run leaves the desktop idle for a second.
// Started from here, with /dev/null for output, it never holds a test's pipe; and as this program
// stays on the desktop, the desktop never ends and is never started again by a test.
#include <windows.h>

#include <cstdlib>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc != 2 || !GetDesktopWindow()) return 1;
  HANDLE marker = CreateFileW(__wargv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return 2;
  CloseHandle(marker);
  Sleep(INFINITE);
  return 0;
}
