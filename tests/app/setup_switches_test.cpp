/*
 * Pins down the command line that deployment scripts use and the exit codes they get back. Each
 * table row goes through ParseSetupSwitches, told whether it parses for the installer or the
 * uninstaller, and the parsed fields are compared with the row. The closing tests cover the
 * elevated mark and how FinalExitCode chooses its number.
 */
#include "app/setup_switches.h"

#include <gtest/gtest.h>

#include "app/exit_codes.h"
#include "tests/support/test_paths.h"

namespace {

// One command line and what it must parse to. When valid is false the columns after it are
// placeholders that are not compared.
struct Case {
  const wchar_t* line;
  bool uninstaller;
  bool valid;
  SetupUi ui;
  const wchar_t* dir;  // null: none given
  bool noDesktop, noVst3, help;
  const wchar_t* log;
};

constexpr SetupUi I = SetupUi::kInteractive, P = SetupUi::kProgressOnly, N = SetupUi::kNone;

}  // namespace

TEST(SetupSwitches, Table) {
  // Switch names ignore case and values may be quoted. /DIR= needs quotes around a path with
  // blanks, while /D= takes the rest of the line as it stands, less trailing blanks, and overrides
  // an earlier /DIR=: "/DIR=E:\x /D=F:\y" gives F:\y.
  const Case cases[] = {
      {nullptr, false, true, I, nullptr, false, false, false, L""},
      {L"   ", false, true, I, nullptr, false, false, false, L""},
      {L"/S", false, true, N, nullptr, false, false, false, L""},
      {L"/verysilent", false, true, N, nullptr, false, false, false, L""},
      {L"/Silent", false, true, P, nullptr, false, false, false, L""},
      {L"/SILENT /S", false, true, N, nullptr, false, false, false, L""},  // the quieter wins
      {L"/S /SILENT", false, true, N, nullptr, false, false, false, L""},
      {L"/nodesktop /S /NoVst3", false, true, N, nullptr, true, true, false, L""},
      {L"/DIR=\"E:\\沃澜 网络\\Lirvox\" /S", false, true, N, L"E:\\沃澜 网络\\Lirvox", false, false,
       false, L""},
      {L"\"/dir=E:\\a b\"", false, true, I, L"E:\\a b", false, false, false, L""},
      {L"/S /D=E:\\a b\\Lirvox  ", false, true, N, L"E:\\a b\\Lirvox", false, false, false, L""},
      // Everything after /D= is the directory, switches included.
      {L"/D=E:\\x /NOVST3", false, true, I, L"E:\\x /NOVST3", false, false, false, L""},
      {L"/DIR=E:\\x /D=F:\\y", false, true, I, L"F:\\y", false, false, false, L""},
      {L"/LOG=\"C:\\日志 1.txt\" /S", false, true, N, nullptr, false, false, false, L"C:\\日志 1.txt"},
      {L"/SUPPRESSMSGBOXES /norestart /S", false, true, N, nullptr, false, false, false, L""},
      {L"/?", false, true, I, nullptr, false, false, true, L""},
      {L"/help /S", false, true, N, nullptr, false, false, true, L""},
      // Refused: unknown, half a switch, a switch inside a word, a value missing.
      {L"/X", false, false, I, nullptr, false, false, false, L""},
      {L"/SS", false, false, I, nullptr, false, false, false, L""},
      {L"S", false, false, I, nullptr, false, false, false, L""},
      {L"/S/NODESKTOP", false, false, I, nullptr, false, false, false, L""},
      {L"/DIR=", false, false, I, L"", false, false, false, L""},
      {L"/DIR", false, false, I, nullptr, false, false, false, L""},
      {L"/D=", false, false, I, L"", false, false, false, L""},
      {L"/LOG=\"\"", false, false, I, nullptr, false, false, false, L""},
      // The mode is decided elsewhere: the installer takes the switch and stays what it is.
      {L"/UNINSTALL", false, true, I, nullptr, false, false, false, L""},
      // The uninstaller takes its own switches and refuses the installer's.
      {L"/uninstall /S", true, true, N, nullptr, false, false, false, L""},
      {L"/UNINSTALL /silent /LOG=u.log", true, true, P, nullptr, false, false, false, L"u.log"},
      {L"/uninstall /DIR=E:\\x", true, false, I, nullptr, false, false, false, L""},
      {L"/uninstall /D=E:\\x", true, false, I, nullptr, false, false, false, L""},
      {L"/uninstall /NOVST3", true, false, I, nullptr, false, false, false, L""},
      {L"/uninstallx", true, false, I, nullptr, false, false, false, L""},
  };
  for (const Case& c : cases) {
    // A std::string must not be built from a null pointer, and the first row passes one.
    const std::string name = c.line ? Narrow(c.line) : "(null)";
    const SetupSwitches s = ParseSetupSwitches(c.line, c.uninstaller);
    EXPECT_EQ(s.valid, c.valid) << name;
    // A refused line promises nothing about the other fields, so "/DIR=" with its empty directory
    // ends here.
    if (!c.valid) continue;
    EXPECT_EQ(s.ui, c.ui) << name;
    EXPECT_EQ(s.dirGiven, c.dir != nullptr) << name;
    // Comparing a std::wstring with a null pointer is undefined, so the directory is compared only
    // when the row names one; dirGiven above covers the rest.
    if (c.dir) {
      EXPECT_EQ(s.dir, c.dir) << name;
    }
    EXPECT_EQ(s.noDesktop, c.noDesktop) << name;
    EXPECT_EQ(s.noVst3, c.noVst3) << name;
    EXPECT_EQ(s.help, c.help) << name;
    EXPECT_EQ(s.log, c.log) << name;
  }
}

TEST(SetupSwitches, ElevatedRestartIsMarked) {
  EXPECT_TRUE(ParseSetupSwitches(L"/uninstall /elevated", true).elevated);
  EXPECT_FALSE(ParseSetupSwitches(L"/uninstall", true).elevated);
}

// A true first argument gives 0 even after a failure. Otherwise a non-zero outcome is passed
// through, and an outcome of 0 turns into 1602, the cancelled case. The literal numbers make the
// test fail if a constant's value changes.
TEST(ExitCodes, LastPageOrOutcomeOrCancelled) {
  EXPECT_EQ(FinalExitCode(true, kExitFailed), 0);
  EXPECT_EQ(FinalExitCode(false, kExitFailed), 1603);
  EXPECT_EQ(FinalExitCode(false, kExitNothingToRemove), 1605);
  EXPECT_EQ(FinalExitCode(false, 0), 1602);
}
