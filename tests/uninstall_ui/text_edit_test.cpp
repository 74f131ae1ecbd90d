// The feedback box's editing rules as sequences of keys, characters and pastes on a buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall_ui/feedback_edit.h"

namespace {

// One input step. shift belongs to keys, c to characters and clip to pastes; the other fields keep
// neutral values.
struct Op {
  enum Kind { kKey, kChar, kPaste } kind;
  WPARAM key = 0;
  bool shift = false;
  wchar_t c = 0;
  std::wstring clip;
};
Op Key(WPARAM key) { return {Op::kKey, key, false, 0, L""}; }
Op ShiftKey(WPARAM key) { return {Op::kKey, key, true, 0, L""}; }
Op Char(wchar_t c) { return {Op::kChar, 0, false, c, L""}; }
Op Paste(const std::wstring& clip) { return {Op::kPaste, 0, false, 0, clip}; }

std::wstring Repeat(wchar_t c, size_t n) { return std::wstring(n, c); }

// Runs the steps in order on one buffer, so a row can show how an earlier step changes the next,
// as when Left first collapses a selection and then moves.
void Apply(TextEdit* edit, const std::vector<Op>& ops) {
  for (const Op& op : ops) {
    switch (op.kind) {
      case Op::kKey:
        ApplyFeedbackKey(edit, op.key, op.shift);
        break;
      case Op::kChar:
        // The returned effect is dropped here. Ctrl+C and Ctrl+V therefore show only that the
        // buffer stays as it was; what they return has its own test.
        ApplyFeedbackChar(edit, op.c);
        break;
      case Op::kPaste:
        PasteIntoFeedback(edit, op.clip);
        break;
    }
  }
}

TEST(FeedbackEditing, Sequences) {
  // Exactly at the limit of 100 code units.
  const std::wstring full = Repeat(L'x', 100);
  const std::wstring face = L"\U0001F600";  // outside the BMP: two code units
  struct Case {
    const char* what;
    // Text, caret, anchor. The selection lies between caret and anchor in either order, and equal
    // values mean there is none: {hello, 1, 3} and {hello, 3, 1} select the same two characters.
    TextEdit before;
    std::vector<Op> ops;
    TextEdit after;
  };
  // A vector: GCC 12 misjudges a large aggregate array of strings as maybe uninitialized.
  const std::vector<Case> cases = {
      {"typing inserts at the caret", {L"ac", 1, 1}, {Char(L'b')}, {L"abc", 2, 2}},
      {"a typed character replaces the selection", {L"abcd", 1, 3}, {Char(L'x')}, {L"axd", 2, 2}},
      {"the 101st character is refused", {Repeat(L'x', 99), 99, 99}, {Char(L'y'), Char(L'z')},
       {Repeat(L'x', 99) + L"y", 100, 100}},
      {"at 100 a character is refused even over a selection", {full, 0, 5}, {Char(L'y')},
       {full, 0, 5}},
      {"control characters and DEL do nothing", {L"ab", 1, 1},
       {Char(2), Char(9), Char(27), Char(127)}, {L"ab", 1, 1}},
      {"Backspace erases before the caret", {L"abc", 2, 2}, {Char(8)}, {L"ac", 1, 1}},
      {"Backspace at the start does nothing", {L"abc", 0, 0}, {Char(8)}, {L"abc", 0, 0}},
      {"Backspace erases exactly the selection", {L"abcdef", 4, 1}, {Char(8)}, {L"aef", 1, 1}},
      {"Enter inserts a line break", {L"ab", 1, 1}, {Char(13), Char(10)}, {L"a\n\nb", 3, 3}},
      {"Enter at 100 without a selection does nothing", {full, 50, 50}, {Char(13)},
       {full, 50, 50}},
      {"Enter at 100 replaces a selection by a line break", {full, 10, 12}, {Char(13)},
       {Repeat(L'x', 10) + L"\n" + Repeat(L'x', 88), 11, 11}},
      {"Ctrl+A selects everything, caret at the end", {L"hello", 2, 2}, {Char(1)},
       {L"hello", 5, 0}},
      {"Ctrl+C and Ctrl+V leave the buffer to the caller", {L"hello", 1, 3}, {Char(3), Char(22)},
       {L"hello", 1, 3}},
      {"Shift+Left extends the selection to the left", {L"hello", 3, 3},
       {ShiftKey(VK_LEFT), ShiftKey(VK_LEFT)}, {L"hello", 1, 3}},
      {"Left collapses a selection to its start without moving further", {L"hello", 4, 1},
       {Key(VK_LEFT)}, {L"hello", 1, 1}},
      {"Left then moves", {L"hello", 4, 1}, {Key(VK_LEFT), Key(VK_LEFT)}, {L"hello", 0, 0}},
      {"Left at the start stays", {L"hello", 0, 0}, {Key(VK_LEFT)}, {L"hello", 0, 0}},
      {"Right collapses a selection to its end", {L"hello", 1, 4}, {Key(VK_RIGHT)},
       {L"hello", 4, 4}},
      {"Shift+Right extends", {L"hello", 1, 1}, {ShiftKey(VK_RIGHT)}, {L"hello", 2, 1}},
      {"Right at the end does nothing", {L"hello", 5, 5}, {Key(VK_RIGHT)}, {L"hello", 5, 5}},
      {"Shift+Right at the end keeps the selection", {L"hello", 5, 2}, {ShiftKey(VK_RIGHT)},
       {L"hello", 5, 2}},
      {"Delete erases at the caret, which stays", {L"hello", 1, 1}, {Key(VK_DELETE)},
       {L"hllo", 1, 1}},
      {"Delete at the end does nothing", {L"hello", 5, 5}, {Key(VK_DELETE)}, {L"hello", 5, 5}},
      {"Delete erases a selection", {L"hello", 4, 1}, {Key(VK_DELETE)}, {L"ho", 1, 1}},
      {"Home and other keys do nothing", {L"hello", 2, 4}, {Key(VK_HOME), Key(VK_UP)},
       {L"hello", 2, 4}},
      {"pasting 150 characters into an empty box inserts 100", {L"", 0, 0},
       {Paste(Repeat(L'p', 150))}, {Repeat(L'p', 100), 100, 100}},
      {"pasting into 95 characters inserts 5", {Repeat(L'x', 95), 95, 95},
       {Paste(L"abcdefgh")}, {Repeat(L'x', 95) + L"abcde", 100, 100}},
      {"a paste is trimmed at both ends", {L"", 0, 0}, {Paste(L"  hello \r\n")},
       {L"hello", 5, 5}},
      {"inner line breaks and tabs of a paste stay", {L"[]", 1, 1}, {Paste(L"\ta\r\nb\tc\n")},
       {L"[a\r\nb\tc]", 7, 7}},
      {"a blank paste inserts nothing but deletes the selection", {L"hello", 1, 4},
       {Paste(L" \r\n\t ")}, {L"ho", 1, 1}},
      {"a paste replaces the selection, room counted after it", {full, 0, 10},
       {Paste(Repeat(L'p', 30))}, {Repeat(L'p', 10) + Repeat(L'x', 90), 10, 10}},
      {"a paste into a full box inserts nothing", {full, 100, 100}, {Paste(L"abc")},
       {full, 100, 100}},
      {"a character outside the BMP counts twice", {Repeat(L'x', 98), 98, 98}, {Paste(face)},
       {Repeat(L'x', 98) + face, 100, 100}},
      {"no room for a second BMP-outside character", {Repeat(L'x', 98) + face, 100, 100},
       {Char(L'y')}, {Repeat(L'x', 98) + face, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, since the table is const and the steps edit in place.
    TextEdit edit = c.before;
    Apply(&edit, c.ops);
    EXPECT_EQ(edit.text, c.after.text);
    EXPECT_EQ(edit.caret, c.after.caret);
    // The anchor is compared too: after an edit it must sit on the caret, or the next key would
    // act on a selection that nobody made.
    EXPECT_EQ(edit.anchor, c.after.anchor);
  }
}

TEST(FeedbackEditing, CopyAndPasteAreAskedOf) {
  TextEdit edit{L"ab", 0, 2};
  // 3 and 22 are the characters that Ctrl+C and Ctrl+V produce. The function only reports them,
  // and the clipboard work is left to its caller.
  EXPECT_EQ(ApplyFeedbackChar(&edit, 3), CharEffect::kCopy);
  EXPECT_EQ(ApplyFeedbackChar(&edit, 22), CharEffect::kPaste);
  // This one does change the buffer, replacing the selected ab, and needs nothing further from the
  // caller.
  EXPECT_EQ(ApplyFeedbackChar(&edit, L'z'), CharEffect::kNone);
  // The caret is after the anchor, or before it, with the same result: the lower index is included
  // and the higher is not, so 1 and 4 give the characters 1 to 3.
  EXPECT_EQ(SelectedText(TextEdit{L"hello", 4, 1}), L"ell");
  EXPECT_EQ(SelectedText(TextEdit{L"hello", 2, 2}), L"");
}

TEST(FeedbackEditing, CaretBlink) {
  // The caret is on for 530 ms and off for the next 530, counted from start: 529 is on, 530 and
  // 1059 are off, 1060 is on again. The unsigned difference carries over the wrap: from 0xFFFFFFF0
  // to 5 is 21 ms, on, and to 600 is 616 ms, off.
  const struct {
    DWORD tick, start;
    bool on;
  } cases[] = {
      {1000, 1000, true},  {1529, 1000, true},     {1530, 1000, false}, {2059, 1000, false},
      {2060, 1000, true},  {5, 0xFFFFFFF0u, true},  // across the tick counter's wrap
      {600, 0xFFFFFFF0u, false},
  };
  for (const auto& c : cases) EXPECT_EQ(CaretBlinkOn(c.tick, c.start), c.on) << c.tick;
}

}  // namespace
