/*
 * Checks which spellings of an installation folder are accepted and how they are brought to one
 * form. Trimming and joining are tried first, then NormalisedInstallDir with a full path supplied
 * by the table, then the same function fed by SystemFullPath, and last NormalisedLocation on a
 * real folder. Throughout, an empty result means the path was refused.
 */
#include "install/install_dir_path.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"

namespace {

// A drive root keeps exactly one backslash, because "D:" without it means the current folder on
// that drive. For the same reason a bare "D:" is left alone and not turned into a root.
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

  // The root already ends in a separator, so joining must not add a second one.
  EXPECT_EQ(JoinInstallPath(L"D:\\Apps", L"Lirvox.exe"), L"D:\\Apps\\Lirvox.exe");
  EXPECT_EQ(JoinInstallPath(L"D:\\", L"Lirvox.exe"), L"D:\\Lirvox.exe");
}

// What GetFullPathNameW answers is given; the table judges whether it still means the folder.
TEST(InstallDirPath, FullPathsThatKeepOrChangeTheMeaning) {
  // The full path is written by hand, so the outcome does not depend on the current folder or on
  // which drives exist. A ".." is refused even when it leads back to the same folder. A last name
  // made only of dots or blanks is refused because the full path has lost it, and the files would
  // land in the parent folder.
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
  // A drive letter without a backslash is resolved against that drive's current folder, so the
  // same text could mean different places.
  EXPECT_EQ(NormalisedInstallDir(L"D:Lirvox", SystemFullPath(L"D:Lirvox")), L"");
  EXPECT_EQ(NormalisedInstallDir(L"D:\\a\\..\\b", SystemFullPath(L"D:\\a\\..\\b")), L"");
  EXPECT_EQ(SystemFullPath(L""), L"");
}

// A location read from a registration or the system's module name: one spelling for each folder,
// its long names spelled out, and nothing for what is no plain drive path.
TEST(InstallDirPath, NormalisedLocation) {
  // The blanks and the length rule this out as an 8.3 name, so its short form differs wherever the
  // volume keeps short names. Where it keeps none, the call returns the long path and that row
  // repeats the first.
  const std::wstring dir = ScratchDir() + L"\\A Long Folder Name";
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  wchar_t shortName[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameW(dir.c_str(), shortName, MAX_PATH), 0u);
  std::wstring slashed = dir;
  for (wchar_t& c : slashed)
    if (c == L'\\') c = L'/';
  // The last spelling doubles the separator after the drive: two characters for "D:", two
  // backslashes, then the rest from index 3.
  for (const std::wstring& spelling :
       {dir, dir + L"\\", dir + L"\\.", dir + L".", dir + L" ", slashed, std::wstring(shortName),
        dir.substr(0, 2) + L"\\\\" + dir.substr(3)})
    EXPECT_EQ(NormalisedLocation(spelling), dir) << Narrow(spelling);
  // A folder that does not exist keeps its full path.
  EXPECT_EQ(NormalisedLocation(L"D:/Games/Lirvox."), L"D:\\Games\\Lirvox");
  // The explicit std::wstring wrappers give the braced list a single element type, which the loop
  // needs to deduce it.
  for (const std::wstring& refused :
       {L"\\\\?\\" + dir, L"\\\\.\\" + dir, std::wstring(L"\\\\srv\\share\\Lirvox"), std::wstring(L"Lirvox"),
        std::wstring(L"D:Lirvox"), std::wstring(L"\\Lirvox"), dir + L"\\..\\x", std::wstring()})
    EXPECT_EQ(NormalisedLocation(refused), L"") << Narrow(refused);
}

}  // namespace
