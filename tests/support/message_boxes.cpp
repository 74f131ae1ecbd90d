/*
 * Watches for this process's dialogs from a background thread that makes a pass about every 50 ms:
 * it lists the visible ones, updates the highest count, and lets Answer record and close each. The
 * tests' thread shares texts_ and hold_ with it under lock_, while the flags and counters are
 * atomic.
 */
#include "tests/support/message_boxes.h"

#include <cwchar>

// thread_ is the last member declared, so everything Run touches is initialised before the thread
// starts.
MessageBoxWatcher::MessageBoxWatcher() : thread_([this] { Run(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
  stop_ = true;
  thread_.join();
}

std::vector<std::wstring> MessageBoxWatcher::Texts() {
  std::lock_guard<std::mutex> guard(lock_);
  return texts_;
}

void MessageBoxWatcher::HoldWhile(std::function<bool()> condition) {
  std::lock_guard<std::mutex> guard(lock_);
  hold_ = std::move(condition);
}

void MessageBoxWatcher::Run() {
  while (!stop_) {
    std::vector<HWND> boxes;
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t className[32] = {};
          GetClassNameW(window, className, 32);
          // #32770 is the window class of system dialogs, message boxes among them.
          if (owner != GetCurrentProcessId() || wcscmp(className, L"#32770") != 0 ||
              !IsWindowVisible(window))
            return TRUE;
          reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&boxes));
    const int open = static_cast<int>(boxes.size());
    if (open > mostOpen_.load()) mostOpen_ = open;
    std::function<bool()> hold;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Copied so that the condition runs without lock_; a condition that calls Texts would
      // otherwise lock the same mutex twice.
      hold = hold_;
    }
    const bool holding = hold && hold();
    for (HWND box : boxes) Answer(box, holding);
    Sleep(50);
  }
}

void MessageBoxWatcher::Answer(HWND box, bool hold) {
  wchar_t caption[64] = {};
  GetWindowTextW(box, caption, 64);
  std::wstring message;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM param) -> BOOL {
        wchar_t className[32] = {}, content[512] = {};
        GetClassNameW(child, className, 32);
        if (_wcsicmp(className, L"Static") == 0 && GetWindowTextW(child, content, 512) > 0)
          *reinterpret_cast<std::wstring*>(param) += content;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&message));
  // Not filled in yet, or already taking itself apart after its answer.
  if (message.empty()) return;
  const std::wstring text = std::wstring(caption) + L"|" + message;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A box that stays open is met again on every pass, so a text equal to the last one is not
    // added again.
    if (texts_.empty() || texts_.back() != text) texts_.push_back(text);
  }
  if (!hold) PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(answer.load()), 0);
}

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  // The extra second keeps PumpUntil's own time-out from ending the loop before ms has passed.
  PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}
