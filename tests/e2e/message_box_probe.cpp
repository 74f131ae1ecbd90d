// Reads and answers another process's message box, for tests that drive a real window from
// outside: xdotool sees a message box only as an X window, not its text.
//
//   message_box_probe text CAPTION [WAIT_MS]  prints the box's text as UTF-8 once it has one
//   message_box_probe ok CAPTION [WAIT_MS]    presses OK and waits until the box has gone
//   message_box_probe yes CAPTION [WAIT_MS]   presses Yes (是) the same way
//
// Only a box (class "#32770") owned by the installer's window (class "ZvSetupWnd") counts.
// WAIT_MS (default 30000) is stretched on a busy machine. Exit code 0 on success, 1 when no such
// box appears in time, 2 when the button was pressed but the box stayed, 3 for wrong arguments.
#include <windows.h>

#include <cwchar>
#include <string>

#include "tests/support/machine_pace.h"

namespace {

constexpr int kMessageTextId = 0xFFFF;  // the static text control of a message box

std::wstring StaticTextOf(HWND box) {
  wchar_t text[2048] = {};
  if (GetDlgItemTextW(box, kMessageTextId, text, 2048) > 0) return text;
  // Not every implementation numbers the control: take the text of the first static that has one.
  std::wstring found;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM param) -> BOOL {
        wchar_t className[16] = {}, content[2048] = {};
        GetClassNameW(child, className, 16);
        if (_wcsicmp(className, L"Static") != 0 || GetWindowTextW(child, content, 2048) == 0)
          return TRUE;
        *reinterpret_cast<std::wstring*>(param) = content;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The box with that caption that the installer's window owns (the owner it is modal to), so a
// box of any other program on the same desktop is never read or answered.
HWND FindInstallerBox(const wchar_t* caption) {
  for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", caption); box;
       box = FindWindowExW(nullptr, box, L"#32770", caption)) {
    wchar_t ownerClass[32] = {};
    HWND owner = GetWindow(box, GW_OWNER);
    if (owner && GetClassNameW(owner, ownerClass, 32) && wcscmp(ownerClass, L"ZvSetupWnd") == 0)
      return box;
  }
  return nullptr;
}

void WriteUtf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                      size, nullptr, nullptr);
  bytes += '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3 || argc > 4) return 3;
  const std::wstring command = argv[1];
  const wchar_t* caption = argv[2];
  const DWORD waitMs = argc == 4 ? wcstoul(argv[3], nullptr, 10) : 30000;
  if (command != L"text" && command != L"ok" && command != L"yes") return 3;

  HWND box = nullptr;
  std::wstring text;
  // The box exists a moment before its text is filled in.
  if (!WaitUntil(
          [&] {
            box = FindInstallerBox(caption);
            if (box) text = StaticTextOf(box);
            return box && !text.empty();
          },
          waitMs, 50))
    return 1;

  if (command == L"text") {
    WriteUtf8(text);
    return 0;
  }
  // What the button sends; a posted command does not depend on where the pointer is.
  const int button = command == L"yes" ? IDYES : IDOK;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
  return WaitUntil([&] { return !IsWindow(box); }, waitMs, 50) ? 0 : 2;
}
