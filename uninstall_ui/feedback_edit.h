// The feedback box's editing rules on a plain buffer: no window, no clipboard, no layout.
#pragma once

#include <windows.h>

#include <string>

constexpr size_t kFeedbackLimit = 100;  // UTF-16 code units

// The text with its caret (active end) and anchor (fixed end); the selection lies between them.
struct TextEdit {
  std::wstring text;
  int caret = 0;
  int anchor = 0;
};

int SelectionStart(const TextEdit& edit);
int SelectionEnd(const TextEdit& edit);
std::wstring SelectedText(const TextEdit& edit);

// Erases the selection and collapses both ends to its start.
void DeleteSelection(TextEdit* edit);

// Left, Right and Delete; false for every other key, which changes nothing.
bool ApplyFeedbackKey(TextEdit* edit, WPARAM key, bool shift);

// What a typed code unit asks of the caller beyond the edit itself.
enum class CharEffect { kNone, kCopy, kPaste };
CharEffect ApplyFeedbackChar(TextEdit* edit, wchar_t c);

// Inserts clipboard text: trimmed of CR, LF, blanks and tabs at both ends, cut to what still
// fits. The selection goes even when nothing is left to insert.
void PasteIntoFeedback(TextEdit* edit, std::wstring clip);

// The caret shows for 530 ms, hides for 530 ms, from `blinkStart` on.
bool CaretBlinkOn(DWORD tick, DWORD blinkStart);
