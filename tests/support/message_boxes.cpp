#include "tests/support/message_boxes.h"

#include <cwchar>

MessageBoxWatcher::MessageBoxWatcher() : thread_([this] { Run(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
  stop_ = true;
  thread_.join();
}

std::vector<std::wstring> MessageBoxWatcher::Texts() {
  std::lock_guard<std::mutex> guard(lock_);
  return texts_;
}

void MessageBoxWatcher::Run() {
  while (!stop_) {
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t className[32] = {};
          GetClassNameW(window, className, 32);
          if (owner != GetCurrentProcessId() || wcscmp(className, L"#32770") != 0) return TRUE;
          reinterpret_cast<MessageBoxWatcher*>(param)->Answer(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    Sleep(50);
  }
}

void MessageBoxWatcher::Answer(HWND box) {
  wchar_t caption[64] = {};
  GetWindowTextW(box, caption, 64);
  std::wstring text = std::wstring(caption) + L"|";
  EnumChildWindows(
      box,
      [](HWND child, LPARAM param) -> BOOL {
        wchar_t className[32] = {}, content[512] = {};
        GetClassNameW(child, className, 32);
        if (_wcsicmp(className, L"Static") == 0 && GetWindowTextW(child, content, 512) > 0)
          *reinterpret_cast<std::wstring*>(param) += content;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  if (text == L"|") return;  // not filled in yet
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (texts_.empty() || texts_.back() != text) texts_.push_back(text);
  }
  PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(answer.load()), 0);
}

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}
