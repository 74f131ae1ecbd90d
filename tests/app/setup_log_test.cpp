/*
 * Covers the setup log from the text of a line to the bytes on disk. Masking and line formatting
 * are checked as pure functions; the last test opens a real file, after which LogLine and
 * LogResult write to whatever log was opened last.
 */
#include "app/setup_log.h"

#include <gtest/gtest.h>

#include "tests/support/test_paths.h"

TEST(SetupLog, ProfilePathMaskedIgnoringCase) {
  const std::wstring profile = L"C:\\Users\\王小明";
  struct Case {
    const wchar_t* text;
    const wchar_t* masked;
  } cases[] = {
      {L"shortcut C:\\Users\\王小明\\Desktop\\Lirvox.lnk: ok",
       L"shortcut %USERPROFILE%\\Desktop\\Lirvox.lnk: ok"},
      {L"c:\\users\\王小明 and C:\\USERS\\王小明\\x", L"%USERPROFILE% and %USERPROFILE%\\x"},
      {L"D:\\沃澜网络\\Lirvox", L"D:\\沃澜网络\\Lirvox"},
      {L"C:\\Users\\王小", L"C:\\Users\\王小"},  // a part of it is not it
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskProfilePath(c.text, profile), c.masked) << Narrow(c.text);
  // A profile the system could not name masks nothing.
  EXPECT_EQ(MaskProfilePath(L"C:\\x", L""), L"C:\\x");
}

// Single-digit fields make the zero padding visible: month 3 becomes 03 and 42 ms becomes 042. The
// four Chinese characters are spelled as twelve escaped UTF-8 bytes, and the line ends in CR LF.
TEST(SetupLog, LineIsTimestampedUtf8) {
  SYSTEMTIME time = {};
  time.wYear = 2026;
  time.wMonth = 3;
  time.wDay = 5;
  time.wHour = 7;
  time.wMinute = 8;
  time.wSecond = 9;
  time.wMilliseconds = 42;
  EXPECT_EQ(LogLineBytes(time, L"安装目录 D:\\x"),
            "2026-03-05 07:08:09.042 \xE5\xAE\x89\xE8\xA3\x85\xE7\x9B\xAE\xE5\xBD\x95 D:\\x\r\n");
}

TEST(SetupLog, FileGetsMarkAndLinesOrNothingWhenItCannotBeMade) {
  const std::wstring path = ScratchDir() + L"\\日志.log";
  OpenSetupLog(path);
  LogLine(L"one");
  LogResult(L"step", false, 5);
  // Nothing closes the log before this read, so lines must be in the file, and readable by others,
  // once the calls return.
  const std::string bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  // The time varies, so the search starts at the blank that follows it.
  EXPECT_NE(bytes.find(" one\r\n"), std::string::npos);
  EXPECT_NE(bytes.find(" step: failed (error 5)\r\n"), std::string::npos);

  OpenSetupLog(L"Q:\\no such drive\\x.log");
  LogLine(L"goes nowhere");  // no crash, no file
  EXPECT_EQ(GetFileAttributesW(L"Q:\\no such drive\\x.log"), INVALID_FILE_ATTRIBUTES);
}
