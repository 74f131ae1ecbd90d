#include "install/install_dir_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"

namespace {

TEST(InstallDirPath, TrailingSeparators) {
  const struct {
    std::wstring path, trimmed;
  } cases[] = {
      {L"D:\\Apps\\Lirvox\\", L"D:\\Apps\\Lirvox"},
      {L"D:\\Apps\\Lirvox\\\\", L"D:\\Apps\\Lirvox"},
      {L"D:\\Apps\\Lirvox/", L"D:\\Apps\\Lirvox"},
      {L"D:\\Apps\\Lirvox", L"D:\\Apps\\Lirvox"},
      {L"D:\\", L"D:\\"},
      {L"D:\\\\", L"D:\\"},
      {L"D:/", L"D:\\"},
      {L"D:", L"D:"},
      {L"\\\\", L"\\"},
      {L"", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithoutTrailingSeparators(c.path), c.trimmed) << Narrow(c.path);

  EXPECT_EQ(JoinInstallPath(L"D:\\Apps", L"Lirvox.exe"), L"D:\\Apps\\Lirvox.exe");
  EXPECT_EQ(JoinInstallPath(L"D:\\", L"Lirvox.exe"), L"D:\\Lirvox.exe");
}

// What GetFullPathNameW answers is given; the table judges whether it still means the folder.
TEST(InstallDirPath, FullPathsThatKeepOrChangeTheMeaning) {
  const struct {
    const char* what;
    std::wstring typed, full, accepted;  // "" = refused
  } cases[] = {
      {"plain", L"D:\\Games\\Lirvox", L"D:\\Games\\Lirvox", L"D:\\Games\\Lirvox"},
      {"forward slashes", L"D:/Games/Lirvox", L"D:\\Games\\Lirvox", L"D:\\Games\\Lirvox"},
      {"a doubled separator", L"D:\\Games\\\\Lirvox", L"D:\\Games\\Lirvox", L"D:\\Games\\Lirvox"},
      {"a trailing dot", L"D:\\Games\\Lirvox.", L"D:\\Games\\Lirvox", L"D:\\Games\\Lirvox"},
      {"trailing blanks", L"D:\\Games\\Lirvox  ", L"D:\\Games\\Lirvox", L"D:\\Games\\Lirvox"},
      {"a trailing separator", L"D:\\Games\\Lirvox\\", L"D:\\Games\\Lirvox\\", L"D:\\Games\\Lirvox"},
      {"a \".\" folder", L"D:\\Games\\.\\Lirvox", L"D:\\Games\\Lirvox", L"D:\\Games\\Lirvox"},
      {"a lower-case drive", L"d:\\沃澜网络\\Lirvox", L"d:\\沃澜网络\\Lirvox", L"d:\\沃澜网络\\Lirvox"},
      {"the drive root", L"D:\\", L"D:\\", L"D:\\"},
      {"relative", L"Games\\Lirvox", L"C:\\users\\me\\Games\\Lirvox", L""},
      {"drive-relative", L"D:Games\\Lirvox", L"D:\\Work\\Games\\Lirvox", L""},
      {"root-relative", L"\\Games\\Lirvox", L"C:\\Games\\Lirvox", L""},
      {"a climb", L"D:\\Games\\..\\Lirvox", L"D:\\Lirvox", L""},
      {"a climb that stays", L"D:\\Games\\..\\Games\\Lirvox", L"D:\\Games\\Lirvox", L""},
      {"a device name", L"D:\\Games\\CON", L"\\\\.\\CON", L""},
      {"a device path", L"\\\\.\\D:\\Games", L"\\\\.\\D:\\Games", L""},
      {"a long-path prefix", L"\\\\?\\D:\\Games", L"\\\\?\\D:\\Games", L""},
      {"a network path", L"\\\\server\\share\\Lirvox", L"\\\\server\\share\\Lirvox", L""},
      {"another drive", L"D:\\Games\\Lirvox", L"C:\\Games\\Lirvox", L""},
      {"a folder of dots vanishes", L"D:\\Games\\...", L"D:\\Games\\", L""},
      {"a folder of blanks vanishes", L"D:\\Games\\ ", L"D:\\Games\\", L""},
      {"no full path", L"D:\\Games\\Lirvox", L"", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalisedInstallDir(c.typed, c.full), c.accepted) << c.what;
}

// The spellings that install fine but which the uninstaller would not recognise as its own folder.
TEST(InstallDirPath, TheSystemsFullPath) {
  for (const wchar_t* typed :
       {L"D:/Games/Lirvox", L"D:\\Games\\\\Lirvox", L"D:\\Games\\Lirvox.", L"D:\\Games\\Lirvox\\"})
    EXPECT_EQ(NormalisedInstallDir(typed, SystemFullPath(typed)), L"D:\\Games\\Lirvox")
        << Narrow(typed);
  EXPECT_EQ(NormalisedInstallDir(L"D:Lirvox", SystemFullPath(L"D:Lirvox")), L"");
  EXPECT_EQ(NormalisedInstallDir(L"D:\\a\\..\\b", SystemFullPath(L"D:\\a\\..\\b")), L"");
  EXPECT_EQ(SystemFullPath(L""), L"");
}

}  // namespace
