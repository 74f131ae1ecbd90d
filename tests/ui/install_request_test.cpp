/*
 * Tests the checks made before an install starts and the message for each refusal.
 * CheckInstallRequest learns about the machine through InstallProbes, a set of callbacks.
 * FakeMachine supplies canned answers and records the questions, so that the order of checks can
 * be compared too; SystemProbes runs the same checks against real folders in a scratch directory.
 * The first failed check ends the request, and RefusalText words the result. An accepted request
 * has already created the directory and can hand back its resolved spelling.
 */
#include "ui/install_request.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_paths.h"

namespace {

// Bit 0 is A:, so C: and D: are bits 2 and 3.
constexpr DWORD kDrivesCD = 1u << 2 | 1u << 3;

// Answers of a machine with drives C: and D:, recording which questions were asked.
struct FakeMachine {
  DWORD drives = kDrivesCD;
  int createResult = ERROR_SUCCESS;
  std::wstring full;  // GetFullPathNameW's answer; the directory itself when empty
  // Counted in characters below the install directory, without the joining backslash.
  size_t longest = 9;
  size_t folder = 0;  // every release file at the top
  bool running = false;
  // Bytes the release needs, then bytes free.
  DiskSpace space{1000, 5000};
  // Letters are only appended, so each case needs a new machine.
  std::wstring asked;
  std::wstring created;

  // The callbacks hold `this`: the machine must outlive the probes, and fields changed after this
  // call still take effect.
  InstallProbes Probes() {
    InstallProbes p;
    p.logicalDrives = [this] { asked += L'd'; return drives; };
    p.fullPath = [this](const std::wstring& dir) {
      asked += L'f';
      return full.empty() ? dir : full;
    };
    p.diskSpace = [this](const std::wstring&) {
      asked += L's';
      return space;
    };
    p.createDirectory = [this](const std::wstring& dir) {
      asked += L'c';
      created = dir;
      return createResult;
    };
    p.longestReleaseEntry = [this] { asked += L'l'; return longest; };
    p.longestReleaseFolder = [this] { asked += L'o'; return folder; };
    p.productRunning = [this] { asked += L'r'; return running; };
    return p;
  }
};

// The probe letters show where a request stopped. "dfs" means lack of space was found before
// anything was created, while "dfscl" means the path length was judged after the directory was
// made. A cleared agreement asks nothing at all.
TEST(InstallRequest, RefusalsInTheOrderTheUserFixesThem) {
  const std::wstring dir = L"D:\\沃澜网络\\Lirvox";
  // Lengths include the joining backslash: 250 + 1 + 9 = 260 is refused and 259 passes, as
  // Windows' MAX_PATH of 260 counts the terminating zero. The folder limit applies only when the
  // release has subfolders: with folder 0 the 249-character directory passes, although it is
  // longer than 247.
  struct Case {
    const char* what;
    bool agreed;
    std::wstring dir;
    // A plain function pointer, so the lambdas cannot capture and can only change the machine
    // passed in.
    void (*machine)(FakeMachine&);
    InstallRefusal refusal;
    // The space message rounds the need up and the free space down: 5001 MB is 4.884 GB and 5000
    // MB is 4.883 GB, shown as 4.9 and 4.8. Rounding both to the nearest would print 4.9 twice.
    std::wstring text;
    const wchar_t* asked;  // probes consulted, in order
  } cases[] = {
      {"agreement cleared", false, dir, [](FakeMachine&) {}, InstallRefusal::NoAgreement,
       L"请先勾选安装说明必看协议", L""},
      {"agreement cleared on a broken machine", false, L"Q:\\x",
       [](FakeMachine& m) { m.running = true; }, InstallRefusal::NoAgreement,
       L"请先勾选安装说明必看协议", L""},
      {"no drive D:", true, dir, [](FakeMachine& m) { m.drives = 1u << 2; },
       InstallRefusal::MissingDrive, L"电脑没有D盘请修改", L"d"},
      {"lower-case letter", true, L"e:\\Apps\\Lirvox", [](FakeMachine&) {},
       InstallRefusal::MissingDrive, L"电脑没有E盘请修改", L"d"},
      {"network path", true, L"\\\\server\\share\\Lirvox", [](FakeMachine&) {},
       InstallRefusal::MissingDrive, L"电脑没有\\盘请修改", L"d"},
      {"empty directory counts as D:", true, L"", [](FakeMachine& m) { m.drives = 1u << 2; },
       InstallRefusal::MissingDrive, L"电脑没有D盘请修改", L"d"},
      {"Z: is the last letter", true, L"Z:\\x", [](FakeMachine& m) { m.drives = 1u << 25; },
       InstallRefusal::None, L"", L"dfsclor"},
      {"new directory", true, dir, [](FakeMachine&) {}, InstallRefusal::None, L"", L"dfsclor"},
      {"existing directory (183)", true, dir,
       [](FakeMachine& m) { m.createResult = ERROR_ALREADY_EXISTS; }, InstallRefusal::None, L"",
       L"dfsclor"},
      {"existing directory (80)", true, dir,
       [](FakeMachine& m) { m.createResult = ERROR_FILE_EXISTS; }, InstallRefusal::None, L"",
       L"dfsclor"},
      {"release larger than the free space", true, dir,
       [](FakeMachine& m) { m.space = {5001ull << 20, 5000ull << 20}; },
       InstallRefusal::NotEnoughSpace, L"磁盘空间不足：需要 4.9 GB，可用 4.8 GB", L"dfs"},
      {"release exactly as large as the free space", true, dir,
       [](FakeMachine& m) { m.space = {5000, 5000}; }, InstallRefusal::None, L"", L"dfsclor"},
      {"directory not creatable", true, dir,
       [](FakeMachine& m) { m.createResult = ERROR_PATH_NOT_FOUND; },
       InstallRefusal::DirectoryNotCreatable, L"无法创建安装目录，请修改", L"dfsc"},
      {"250 + 1 + 9 = 260", true, L"D:\\" + std::wstring(247, L'a'), [](FakeMachine&) {},
       InstallRefusal::PathTooLong, L"安装路径过长，请改选更短的目录", L"dfscl"},
      {"249 + 1 + 9 = 259", true, L"D:\\" + std::wstring(246, L'a'), [](FakeMachine&) {},
       InstallRefusal::None, L"", L"dfsclor"},
      {"short directory, long release entry", true, dir,
       [](FakeMachine& m) { m.longest = 260 - 1 - 14; }, InstallRefusal::PathTooLong,
       L"安装路径过长，请改选更短的目录", L"dfscl"},
      {"product running", true, dir, [](FakeMachine& m) { m.running = true; },
       InstallRefusal::ProductRunning, L"Lirvox正在运行，请先关闭后再安装", L"dfsclor"},
      {"a spelling that changes the folder", true, L"D:\\Games\\..\\Lirvox",
       [](FakeMachine& m) { m.full = L"D:\\Lirvox"; }, InstallRefusal::DirectoryChangesMeaning,
       L"无法创建安装目录，请修改", L"df"},
      {"a device name", true, L"D:\\Games\\CON", [](FakeMachine& m) { m.full = L"\\\\.\\CON"; },
       InstallRefusal::DirectoryChangesMeaning, L"无法创建安装目录，请修改", L"df"},
      // SHCreateDirectoryExW takes 247 characters and its terminating zero.
      {"deepest folder of 230 + 1 + 17 = 248", true, L"D:\\" + std::wstring(227, L'a'),
       [](FakeMachine& m) { m.folder = 17; }, InstallRefusal::PathTooLong,
       L"安装路径过长，请改选更短的目录", L"dfsclo"},
      {"deepest folder of 230 + 1 + 16 = 247", true, L"D:\\" + std::wstring(227, L'a'),
       [](FakeMachine& m) { m.folder = 16; }, InstallRefusal::None, L"", L"dfsclor"},
  };
  for (const Case& c : cases) {
    FakeMachine machine;
    c.machine(machine);
    // Filled by the check, so the message quotes the same figures the decision used.
    DiskSpace space;
    const InstallRefusal refusal =
        CheckInstallRequest(c.agreed, c.dir, machine.Probes(), nullptr, &space);
    EXPECT_EQ(refusal, c.refusal) << c.what;
    // Takes the typed directory, so the drive letter in the text comes from the user's input, in
    // upper case.
    EXPECT_EQ(RefusalText(refusal, c.dir, L"Lirvox", space), c.text) << c.what;
    EXPECT_EQ(machine.asked, c.asked) << c.what;
  }
}

// The spelling the system resolves the directory to is the one created, judged and handed back.
TEST(InstallRequest, TheSystemsSpellingIsCreatedAndJudged) {
  FakeMachine machine;
  // The trailing backslash must be gone from both the created and the accepted path.
  machine.full = L"D:\\Games\\Lirvox\\";
  // 242 characters: the typed path would give 17 + 1 + 242 = 260 and be refused, the trimmed one
  // gives 15 + 1 + 242 = 258 and passes.
  machine.longest = 260 - 1 - 17;  // too long for the typed 17 characters, not for the 14
  std::wstring accepted;
  EXPECT_EQ(CheckInstallRequest(true, L"D:/Games//Lirvox/", machine.Probes(), &accepted),
            InstallRefusal::None);
  EXPECT_EQ(machine.created, L"D:\\Games\\Lirvox");
  EXPECT_EQ(accepted, L"D:\\Games\\Lirvox");

  FakeMachine refusing;
  // "D:Lirvox" has no backslash after the colon, so Windows resolves it against a current
  // directory; here the answer lands on another drive.
  refusing.full = L"C:\\work\\Lirvox";
  // Emptied so that the last check can tell whether the refused request wrote to it.
  accepted.clear();
  EXPECT_EQ(CheckInstallRequest(true, L"D:Lirvox", refusing.Probes(), &accepted),
            InstallRefusal::DirectoryChangesMeaning);
  EXPECT_TRUE(refusing.created.empty()) << "nothing is created";
  EXPECT_TRUE(accepted.empty());
}

// Another directory can cure these five refusals, but not a cleared agreement or a running
// product.
TEST(InstallRequest, OnlyDirectoryRefusalsOpenTheOptionsPanel) {
  EXPECT_FALSE(RefusalConcernsDirectory(InstallRefusal::NoAgreement));
  EXPECT_TRUE(RefusalConcernsDirectory(InstallRefusal::MissingDrive));
  EXPECT_TRUE(RefusalConcernsDirectory(InstallRefusal::DirectoryChangesMeaning));
  EXPECT_TRUE(RefusalConcernsDirectory(InstallRefusal::DirectoryNotCreatable));
  EXPECT_TRUE(RefusalConcernsDirectory(InstallRefusal::PathTooLong));
  EXPECT_TRUE(RefusalConcernsDirectory(InstallRefusal::NotEnoughSpace));
  EXPECT_FALSE(RefusalConcernsDirectory(InstallRefusal::ProductRunning));
}

TEST(InstallRequest, DriveLetters) {
  EXPECT_EQ(InstallDriveLetter(L"d:\\x"), L'D');
  EXPECT_EQ(InstallDriveLetter(L""), L'D');
  EXPECT_EQ(InstallDriveLetter(L"\\\\server"), L'\\');
  EXPECT_TRUE(DriveExists(L'A', 1));
  EXPECT_FALSE(DriveExists(L'B', 1));
  EXPECT_TRUE(DriveExists(L'Z', 1u << 25));
  // '[' would be bit 26, which is set in this mask, so only a range check on the letter can give
  // false. The same goes for the backslash at bit 27.
  EXPECT_FALSE(DriveExists(L'[', 0xFFFFFFFF));  // the letter after Z
  EXPECT_FALSE(DriveExists(L'@', 0xFFFFFFFF));  // the letter before A
  EXPECT_FALSE(DriveExists(L'\\', 0xFFFFFFFF));
}

// The same checks asking the running system.
TEST(InstallRequest, SystemProbes) {
  const std::wstring scratch = ScratchDir();
  const InstallProbes probes = SystemInstallProbes(nullptr);
  EXPECT_EQ(CheckInstallRequest(true, L"Q:\\沃澜网络\\Lirvox", probes), InstallRefusal::MissingDrive)
      << "the test prefix has no drive Q:";
  EXPECT_EQ(CheckInstallRequest(true, L"\\\\server\\share\\Lirvox", probes),
            InstallRefusal::MissingDrive);
  EXPECT_EQ(CheckInstallRequest(true, scratch, probes), InstallRefusal::None) << "existing";
  EXPECT_EQ(CheckInstallRequest(true, scratch + L"\\新 目录\\Lirvox", probes), InstallRefusal::None);
  EXPECT_TRUE(FolderExists(scratch + L"\\新 目录\\Lirvox")) << "every missing folder is created";

  std::wstring accepted;
  // Windows turns the slashes, merges the doubled one and drops the final dot. None of that counts
  // as a change of folder, so the request passes.
  EXPECT_EQ(CheckInstallRequest(true, scratch + L"/斜线//Lirvox.", probes, &accepted),
            InstallRefusal::None);
  EXPECT_EQ(accepted, scratch + L"\\斜线\\Lirvox");
  EXPECT_TRUE(FolderExists(accepted));

  // A full volume: refused before any folder is made.
  const auto system = VolumeSpaceQuery;
  // The probes were built earlier yet use this replacement, so the pointer is read at the time of
  // the query.
  VolumeSpaceQuery = [](const std::wstring&, ULARGE_INTEGER* available, DWORD* cluster) -> BOOL {
    available->QuadPart = 4096;
    *cluster = 4096;
    return TRUE;
  };
  DiskSpace space;
  EXPECT_EQ(CheckInstallRequest(true, scratch + L"\\满\\Lirvox", probes, nullptr, &space),
            InstallRefusal::NotEnoughSpace);
  // Put back before the next request, which would otherwise be refused for space instead of for
  // the file in its path.
  VolumeSpaceQuery = system;
  // Even the parent folder is missing, which shows that space is checked before creation.
  EXPECT_FALSE(FolderExists(scratch + L"\\满")) << "nothing is written";
  EXPECT_EQ(space.available, 4096u);

  // A folder cannot be made below a file.
  ASSERT_TRUE(WriteBytes(scratch + L"\\file", "x"));
  EXPECT_EQ(CheckInstallRequest(true, scratch + L"\\file\\Lirvox", probes),
            InstallRefusal::DirectoryNotCreatable);
}

}  // namespace
