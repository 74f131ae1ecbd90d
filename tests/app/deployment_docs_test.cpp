// The README's switch table, exit-code table and winget fragment against what the program takes
// and answers: a script copied from the README must work.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app/setup_switches.h"
#include "install/registration.h"
#include "tests/support/test_paths.h"

namespace {

// Reads the file afresh on each call. The carriage return is dropped so that whole-line
// comparisons with headings and markers hold for either line end.
std::vector<std::wstring> ReadmeLines() {
  std::vector<std::wstring> lines;
  std::wistringstream in(Widen(ReadBytes(SourcePath(L"README.md"))));
  for (std::wstring line; std::getline(in, line);) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of the section that starts with `heading`, up to the next "## ".
std::vector<std::wstring> Section(const std::wstring& heading) {
  std::vector<std::wstring> section;
  bool in = false;
  for (const std::wstring& line : ReadmeLines()) {
    // The heading itself only switches collecting on and is not stored; any other "## " line
    // switches it off. A "### " line does not match this prefix and stays in the section.
    if (line.rfind(L"## ", 0) == 0) in = line == heading;
    else if (in) section.push_back(line);
  }
  return section;
}

// Takes the lines between the two markers, leaving out the code fences. Without the markers the
// result is empty, which FragmentValue then reports as a failure.
std::vector<std::wstring> Fragment() {
  std::vector<std::wstring> fragment;
  bool in = false;
  for (const std::wstring& line : Section(L"## Deploying without a window")) {
    if (line == L"<!-- winget-fragment -->") in = true;
    else if (line == L"<!-- /winget-fragment -->") in = false;
    else if (in && line.rfind(L"```", 0) != 0) fragment.push_back(line);
  }
  return fragment;
}

// The value of "  key: value" in the fragment, quotes of YAML taken off.
std::wstring FragmentValue(const std::wstring& key) {
  for (const std::wstring& line : Fragment()) {
    const size_t start = line.find_first_not_of(L' ');
    // The key must follow the indentation directly and be followed by ": ", so asking for Silent
    // passes over a SilentWithProgress line. The first match wins.
    if (start == std::wstring::npos || line.compare(start, key.size() + 2, key + L": ") != 0) continue;
    std::wstring value = line.substr(start + key.size() + 2);
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == L'\'' && value.back() == L'\'')
      value = value.substr(1, value.size() - 2);
    return value;
  }
  // Records a failure without stopping the test, which goes on with an empty value.
  ADD_FAILURE() << "the fragment has no " << Narrow(key);
  return {};
}

// Replaces the first occurrence only; text without the token comes back unchanged.
std::wstring Replaced(std::wstring text, const std::wstring& token, const std::wstring& by) {
  const size_t at = text.find(token);
  if (at != std::wstring::npos) text.replace(at, token.size(), by);
  return text;
}

// The code of every "| N | ..." row of the section's tables.
std::set<int> TableCodes() {
  std::set<int> codes;
  // Asking for a digit at index 2 skips header and separator rows. The conversion stops at the
  // first non-digit, so "| 1602 | ..." yields 1602.
  for (const std::wstring& line : Section(L"## Deploying without a window"))
    if (line.size() > 2 && line[0] == L'|' && iswdigit(line[2])) codes.insert(_wtoi(line.c_str() + 2));
  return codes;
}

}  // namespace

TEST(DeploymentDocs, WingetSwitchesAreTakenAsMeant) {
  EXPECT_EQ(FragmentValue(L"InstallerType"), L"exe");
  EXPECT_EQ(FragmentValue(L"Scope"), L"user");
  EXPECT_EQ(FragmentValue(L"ProductCode"), ProductGuid);

  // Both paths contain a blank and Chinese characters, so the checks below also show that the
  // fragment's switches carry such a path through in one piece.
  const std::wstring dir = L"C:\\Users\\王 小明\\AppData\\Local\\Programs\\Lirvox";
  const std::wstring log = L"C:\\Users\\王 小明\\AppData\\Local\\Temp\\winget\\Lirvox.log";
  const std::wstring silent = FragmentValue(L"Silent");
  const std::wstring progress = FragmentValue(L"SilentWithProgress");
  const std::wstring location = Replaced(FragmentValue(L"InstallLocation"), L"<INSTALLPATH>", dir);
  const std::wstring logging = Replaced(FragmentValue(L"Log"), L"<LOGPATH>", log);

  // winget joins the switches it uses with blanks.
  SetupSwitches s = ParseSetupSwitches((silent + L" " + location + L" " + logging).c_str(), false);
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.ui, SetupUi::kNone);
  EXPECT_TRUE(s.dirGiven);
  EXPECT_EQ(s.dir, dir);
  EXPECT_EQ(s.log, log);
  s = ParseSetupSwitches((progress + L" " + location).c_str(), false);
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.ui, SetupUi::kProgressOnly);
  // The registered silent removal: the same switch in the uninstaller's role.
  EXPECT_EQ(ParseSetupSwitches((L"/uninstall " + silent).c_str(), true).ui, SetupUi::kNone);
}

TEST(DeploymentDocs, ReturnCodesAreTheProgramsOwn) {
  std::set<int> expected;
  for (const std::wstring& line : Fragment()) {
    // The 21 added below is the length of this search text, so the conversion starts right at the
    // code.
    const size_t at = line.find(L"InstallerReturnCode: ");
    if (at != std::wstring::npos) expected.insert(_wtoi(line.c_str() + at + 21));
  }
  const std::set<int> table = TableCodes();
  // Compared as whole sets, so a code missing from the table fails just as an extra one does.
  const std::set<int> own = {kExitSuccess,         kExitDiskFull,      kExitElevationNeeded,
                             kExitCancelled,       kExitFailed,        kExitNothingToRemove,
                             kExitAnotherSetup,    kExitBadCommandLine, kExitProductRunning};
  EXPECT_EQ(table, own) << "the exit-code table lists other codes than the program has";
  // winget treats every code it is not told of as a failure; the fragment names each of these.
  EXPECT_EQ(expected, (std::set<int>{1602, 1605, 1618, 1639, 112, 15618}));
  // The program's own codes must pass through unchanged; the two checks after the loop expect
  // foreign values to come out as kExitFailed.
  for (int code : own) EXPECT_EQ(KnownExitCode(static_cast<unsigned long>(code)), code);
  EXPECT_EQ(KnownExitCode(1), kExitFailed);
  EXPECT_EQ(KnownExitCode(0xC0000005), kExitFailed);
}

TEST(DeploymentDocs, EverySwitchInTheTableIsTaken) {
  int rows = 0;
  for (const std::wstring& line : Section(L"## Deploying without a window")) {
    if (line.rfind(L"| `/", 0) != 0) continue;
    ++rows;
    // The first cell runs from index 2 to this separator: /S in backticks puts the separator at 6
    // and makes the cell 4 characters long.
    const size_t cellEnd = line.find(L" | ", 2);
    const std::wstring cell = line.substr(2, cellEnd - 2);
    // A row marked neither "both" nor "installer" is parsed in the uninstaller's role, since the
    // flag passed below is the negation of this one.
    const bool installer = line.find(L"| both |") != std::wstring::npos ||
                           line.find(L"| installer |") != std::wstring::npos;
    // Each switch of the cell, between backticks.
    for (size_t open = cell.find(L'`'); open != std::wstring::npos;
         open = cell.find(L'`', cell.find(L'`', open + 1) + 1)) {
      const std::wstring text = cell.substr(open + 1, cell.find(L'`', open + 1) - open - 1);
      EXPECT_TRUE(ParseSetupSwitches(text.c_str(), !installer).valid) << Narrow(text);
      if (line.find(L"| both |") != std::wstring::npos) {
        EXPECT_TRUE(ParseSetupSwitches(text.c_str(), true).valid) << Narrow(text) << " (uninstaller)";
      }
    }
  }
  // With no matching row the loop would check nothing and the test would pass.
  EXPECT_GT(rows, 0) << "no switch table found";
}
