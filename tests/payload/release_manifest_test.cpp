/*
 * Checks the rules for the list of release files: which relative paths are accepted, how long the
 * longest entry and folder are, and how CheckReleaseManifest turns the list into records with
 * sizes. The list is the `files` key in the configuration text held by the global SetupConfig,
 * which a test sets before calling and clears afterwards. Records, total and error message come
 * back in the globals ReleaseManifest, ReleaseManifestTotal and InstallError. The fixture puts
 * real files into a scratch folder and makes it InstallDir.
 */
#include "payload/release_manifest.h"

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/install_state.h"
#include "tests/support/test_paths.h"

namespace {

// Dots are refused only as a whole path component, so "..data" and "x..y" pass while "a/./b" does
// not. A colon is refused wherever it stands, and so is an empty component, whether at the start,
// in the middle or at the end.
TEST(IsSafeRelativePath, Rule) {
  struct Case {
    const wchar_t* path;
    bool safe;
  } cases[] = {
      {L"Lirvox.exe", true},
      {L"ZV VST\\Lirvox.vst3\\Contents\\x86_64-win\\Lirvox.vst3", true},
      {L"data/models/a.bin", true},
      {L"..data\\x..y", true},
      {L".hidden", true},
      {L"", false},
      {L"C:\\Windows\\x.dll", false},
      {L"a:b", false},
      {L"\\abs", false},
      {L"/abs", false},
      {L"a\\\\b", false},
      {L"a//b", false},
      {L"a\\", false},
      {L"a/", false},
      {L"..", false},
      {L"..\\x", false},
      {L"a\\..\\..\\x", false},
      {L"a/./b", false},
      {L".", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
}

// Names Windows opens as devices, anywhere in the path. The packaging tool's tests read the same
// table, so the two rules cannot drift apart.
TEST(IsSafeRelativePath, DeviceNamesFromTheSharedTable) {
  // Each line holds a path, a tab and then "safe" or "device"; empty lines and lines starting with
  // # are skipped.
  std::string table = ReadBytes(SourcePath(L"tests\\payload\\device_name_cases.txt"));
  ASSERT_FALSE(table.empty());
  int devices = 0, files = 0;
  size_t start = 0;
  while (start < table.size()) {
    size_t end = table.find('\n', start);
    // Lets the last line count even when no line break follows it.
    if (end == std::string::npos) end = table.size();
    std::string line = table.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::wstring path = Widen(line.substr(0, tab));
    const bool safe = line.substr(tab + 1) == "safe";
    // Any other word stops the test, so a misspelt line is not silently taken for a device.
    ASSERT_TRUE(safe || line.substr(tab + 1) == "device") << line;
    (safe ? files : devices)++;
    EXPECT_EQ(IsSafeRelativePath(path), safe) << line;
  }
  EXPECT_GT(devices, 0);
  EXPECT_GT(files, 0);
}

TEST(ReleaseList, LongestEntry) {
  // Blanks and tabs around an entry do not count towards its length, and empty entries between
  // commas do no harm here, unlike in CheckReleaseManifest.
  SetupConfig = L"\uFEFF[发布]\r\nfiles= a , " + std::wstring(40, L'x') + L"\t,,bb\r\n";
  EXPECT_EQ(LongestReleaseEntry(), 40u);
  SetupConfig = L"\uFEFF[发布]\r\nfiles=\r\n";
  EXPECT_EQ(LongestReleaseEntry(), 0u);
  SetupConfig.clear();
  EXPECT_EQ(LongestReleaseEntry(), 0u);
}

TEST(ReleaseList, LongestFolder) {
  // A folder is what precedes the last separator of either kind. The third entry gives 38
  // characters against 10 for "DSP\models", and "top.exe" gives none.
  SetupConfig = L"\uFEFF[发布]\r\nfiles= top.exe , DSP\\models\\pitch-small.bin ,"
                L"ZV VST/Lirvox.vst3/Contents/x86_64-win/Lirvox.vst3\t, a\\b\r\n";
  EXPECT_EQ(LongestReleaseFolder(), std::wstring(L"ZV VST/Lirvox.vst3/Contents/x86_64-win").size());
  SetupConfig = L"\uFEFF[发布]\r\nfiles=a.exe, b.dll\r\n";
  EXPECT_EQ(LongestReleaseFolder(), 0u) << "every file at the top";
  SetupConfig.clear();
  EXPECT_EQ(LongestReleaseFolder(), 0u);
}

struct ManifestFixture : testing::Test {
  void SetUp() override {
    InstallDir = ScratchDir();
    // The test programs are built for 18 release files.
    for (int i = 0; i < 17; ++i) {
      std::wstring name = L"f" + std::to_wstring(i) + L".dat";
      // File i is i bytes long, so a total tells which files were counted; all 17 together make
      // 136.
      WriteBytes(InstallDir + L"\\" + name, std::string(i, 'z'));
      names.push_back(name);
    }
    // CreateDirectoryW makes one level at a time, so the parent comes first.
    CreateDirectoryW((InstallDir + L"\\sub").c_str(), nullptr);
    CreateDirectoryW((InstallDir + L"\\sub\\deep").c_str(), nullptr);
    WriteBytes(InstallDir + L"\\sub\\deep\\插件.bin", "12345");
    // Listed with both kinds of separator, which the manifest has to accept and keep.
    names.push_back(L"sub/deep\\插件.bin");
  }
  void TearDown() override { SetupConfig.clear(); }

  // Puts the list between other keys and sections, so it has to be found by name. InstallError is
  // emptied first, so a message left from an earlier check cannot pass for this one's.
  bool Check(const std::wstring& list) {
    SetupConfig = L"\uFEFF[基本信息]\r\nname=Lirvox\r\n[发布]\r\nfiles=" + list + L"\r\nmain_exe=x\r\n";
    InstallError.clear();
    return CheckReleaseManifest();
  }
  std::wstring Join(const std::vector<std::wstring>& entries) {
    std::wstring text;
    for (const auto& e : entries) text += (text.empty() ? L"" : L",") + e;
    // The comma depends on the text so far being non-empty, so an empty first entry would vanish
    // without a trace; the cases with empty entries therefore write their commas themselves.
    return text;
  }

  std::vector<std::wstring> names;
};

TEST_F(ManifestFixture, AcceptsTheFullListWithBlanksAroundEntries) {
  std::vector<std::wstring> padded;
  for (const auto& n : names) padded.push_back(L" \t" + n + L" ");
  ASSERT_TRUE(Check(Join(padded))) << InstallError;
  ASSERT_EQ(ReleaseManifest.size(), 18u);
  EXPECT_EQ(ReleaseManifestCount, 18u);
  // The blanks are gone, but the separators stay as listed, in the relative path and in the full
  // one.
  EXPECT_EQ(ReleaseManifest[17].relativePath, L"sub/deep\\插件.bin");
  EXPECT_EQ(ReleaseManifest[17].fullPath, InstallDir + L"\\sub/deep\\插件.bin");
  EXPECT_EQ(ReleaseManifest[17].size, 5u);
  EXPECT_EQ(ReleaseManifestTotal, 136u + 5u);  // 0 + 1 + ... + 16, and 5
}

TEST_F(ManifestFixture, FailureMessages) {
  std::vector<std::wstring> seventeen(names.begin(), names.begin() + 17);
  std::vector<std::wstring> twice = seventeen;
  twice.push_back(names[3]);  // 18 entries, one file listed twice

  // The first bad entry decides the message, ahead of the count: the full list with a trailing
  // comma reports the empty entry and not a wrong number. Messages quote the entry without its
  // blanks, as with "..\evil.dll". Listing a file twice passes, because entries are counted and
  // not distinct files.
  struct Case {
    std::wstring list;
    bool ok;
    std::wstring error;
  } cases[] = {
      {L"", false, L"发布文件清单包含空项。"},
      {Join(names) + L",", false, L"发布文件清单包含空项。"},
      {names[0] + L",,", false, L"发布文件清单包含空项。"},
      {names[0] + L", ..\\evil.dll", false, L"发布文件清单路径无效：..\\evil.dll"},
      {L"C:\\Windows\\notepad.exe", false, L"发布文件清单路径无效：C:\\Windows\\notepad.exe"},
      {names[0] + L",sub\\NUL.txt", false, L"发布文件清单路径无效：sub\\NUL.txt"},
      {names[0] + L",missing.dll," + names[1], false, L"安装包载荷缺失：missing.dll"},
      {L"sub\\deep", false, L"安装包载荷缺失：sub\\deep"},  // a folder is not a file
      {Join(seventeen), false, L"发布文件清单与安装包载荷数量不一致。"},
      {Join(twice), true, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.list), c.ok) << c.list;
    EXPECT_EQ(InstallError, c.error) << c.list;
  }
}

TEST_F(ManifestFixture, RecordsFoundBeforeAFailureStay) {
  EXPECT_FALSE(Check(names[0] + L"," + names[5] + L",gone.txt," + names[6]));
  // names[0] and names[5] hold 0 and 5 bytes. The check stops at the missing file, so the 6 bytes
  // of names[6] are never added.
  ASSERT_EQ(ReleaseManifest.size(), 2u);
  EXPECT_EQ(ReleaseManifestTotal, 5u);
  // Each check starts afresh.
  EXPECT_FALSE(Check(names[2]));
  // A single entry fails only on the count, which is compared after its record was made; nothing
  // of the previous two records remains.
  EXPECT_EQ(ReleaseManifest.size(), 1u);
  EXPECT_EQ(ReleaseManifestTotal, 2u);
}

TEST_F(ManifestFixture, TwiceListedFileCountsTwice) {
  std::vector<std::wstring> twice(names.begin(), names.begin() + 17);
  twice.push_back(names[16]);
  ASSERT_TRUE(Check(Join(twice)));
  // The 17 files make 136 and the repeated one, f16.dat, adds its 16 bytes again.
  EXPECT_EQ(ReleaseManifestTotal, 136u + 16u);
}

}  // namespace
