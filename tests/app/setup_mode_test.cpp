#include "app/setup_mode.h"

#include <gtest/gtest.h>

TEST(SetupMode, DecidedByArgumentOrOwnFileName) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* modulePath;
    bool uninstall;
  } cases[] = {
      {L"/uninstall /elevated", L"C:\\x\\LirvoxSetup.exe", true},
      {L"foo/uninstallbar", L"C:\\x\\LirvoxSetup.exe", true},  // a substring anywhere
      {L"/UNINSTALL", L"C:\\x\\LirvoxSetup.exe", false},       // the argument is case-sensitive
      {L"/UNINSTALL", L"C:\\x\\uninstall.exe", true},
      {L"", L"D:\\沃澜网络\\Lirvox\\UnInstall.EXE", true},       // the name is not
      {nullptr, L"uninstall.exe", true},                       // no backslash: the whole path
      {L"", L"C:\\x\\myuninstall.exe", false},                 // the whole name must match
      {L"", L"C:\\uninstall.exe\\setup.exe", false},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUninstallRun(c.commandLine, c.modulePath), c.uninstall)
        << (c.commandLine ? c.commandLine : L"(null)") << " | " << (c.modulePath ? c.modulePath : L"");
  }
}
