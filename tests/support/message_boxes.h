// Message boxes and the message loop for tests that drive a window of their own process.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/machine_pace.h"

// Answers every message box of this process (with `answer`, IDOK unless changed) and keeps
// "caption|text" of each, from a thread of its own while it lives.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher();
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  std::vector<std::wstring> Texts();
  std::atomic<int> answer{IDOK};

  // Leaves boxes open (still recording them) while `condition` holds; it is called on the
  // watcher's thread. An empty condition answers at once again.
  void HoldWhile(std::function<bool()> condition);
  // The largest number of this process's boxes seen open at the same time.
  int MostOpenAtOnce() const { return mostOpen_.load(); }

 private:
  void Run();
  void Answer(HWND box, bool hold);

  std::atomic<bool> stop_{false};
  std::atomic<int> mostOpen_{0};
  std::mutex lock_;
  std::vector<std::wstring> texts_;
  std::function<bool()> hold_;
  std::thread thread_;
};

// Runs the message loop until `done` holds or `timeoutMs` passes (stretched on a busy machine,
// see WaitUntil); false on the time-out. The condition and the clock are looked at after every
// message: a live main window always has something queued (its frame timer fires faster than a
// frame is drawn here), so waiting for an empty queue would never end.
template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs) {
  return WaitUntil(
      [&done] {
        if (done()) return true;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        } else {
          MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return false;
      },
      timeoutMs, 0);
}

// Handles what is queued now (and what that posts) for `ms` milliseconds.
void PumpFor(DWORD ms);
