#include "ui/dir_field.h"

#include "app/install_state.h"

namespace {

bool IsPasteSpace(wchar_t c) { return c == L'\r' || c == L'\n' || c == L' ' || c == L'\t'; }

// The clipboard's Unicode text; false when it cannot be read.
bool ReadClipboardText(HWND window, std::wstring* text) {
  if (!OpenClipboard(window)) return false;
  bool ok = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      *text = chars;
      GlobalUnlock(data);
      ok = true;
    }
  }
  CloseClipboard();
  return ok;
}

}  // namespace

std::wstring DirFieldAfterChar(const std::wstring& dir, wchar_t c) {
  if (c == 8) return dir.empty() ? dir : dir.substr(0, dir.size() - 1);
  if (c < 32 || c == 127) return dir;
  // Nothing is refused as unfit for a path: the install request judges the result.
  return dir.size() < kDirFieldLimit ? dir + c : dir;
}

std::wstring DirFieldAfterPaste(const std::wstring& dir, const std::wstring& pasted) {
  size_t end = pasted.size();
  while (end > 0 && IsPasteSpace(pasted[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && IsPasteSpace(pasted[begin])) ++begin;
  const size_t length = end - begin;
  if (length < 1 || length > kDirFieldLimit) return dir;
  return pasted.substr(begin, length);
}

void DirFieldChar(HWND window, wchar_t c) {
  if (c == 22) {
    std::wstring pasted;
    if (ReadClipboardText(window, &pasted)) InstallDir = DirFieldAfterPaste(InstallDir, pasted);
  } else {
    InstallDir = DirFieldAfterChar(InstallDir, c);
  }
  InvalidateRect(window, nullptr, FALSE);
}
