/*
 * Checks whether the installed main program is reported as locked or as running, using a real
 * process started from a copy of a sample program. The fixture points the shared InstallDir at a
 * fresh folder under the scratch directory, and each test then fills that folder, starts something
 * or leaves it empty before asking the two questions. SetupConfig and InstallDir are global state,
 * so they must be set before MainProgramLocked and MainProgramRunning are called. Where the sample
 * program was not built, the tests skip themselves.
 */
#include "install/running_instance.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/install_state.h"
#include "tests/support/test_paths.h"

namespace {

#ifdef ZV_PRODUCT_PROGRAM
std::wstring ProductProgram() { return LinuxPathOnDriveZ(ZV_PRODUCT_PROGRAM); }
#else
// The empty path is the signal SetUp looks for to skip the test.
std::wstring ProductProgram() { return {}; }
#endif

FILETIME LastWrite(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

struct RunningFixture : testing::Test {
  void SetUp() override {
    scratch = ScratchDir();
    InstallDir = scratch + L"\\Lirvox 安装";
    ASSERT_TRUE(CreateDirectoryW(InstallDir.c_str(), nullptr));
    // The configuration is global, so a main_exe name set by one test would otherwise reach the
    // next.
    SetupConfig.clear();
    if (ProductProgram().empty()) GTEST_SKIP() << "the sample product program is not built";
  }
  void TearDown() override {
    for (const PROCESS_INFORMATION& process : started) {
      // The sample program does not end by itself here. The wait matters because termination is
      // asynchronous and Windows keeps the image file in use until the process is gone.
      TerminateProcess(process.hProcess, 0);
      WaitForSingleObject(process.hProcess, 5000);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }

  // Copies the sample product program to `path`.
  void Install(const std::wstring& path) {
    // A failed ASSERT leaves just this helper; the calling test goes on with the failure recorded.
    const std::wstring program = ProductProgram();
    ASSERT_TRUE(CopyFileW(program.c_str(), path.c_str(), FALSE)) << Narrow(program);
  }

  // Starts `path` and waits until its window is up, so its image is surely mapped.
  void Start(const std::wstring& path) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // The path is quoted because the install folder's name contains a blank, and it sits in a
    // writable string because CreateProcessW may modify its command-line buffer.
    std::wstring command = L"\"" + path + L"\"";
    ASSERT_TRUE(CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << Narrow(path) << " error " << GetLastError();
    started.push_back(process);
    WaitForInputIdle(process.hProcess, 10000);
  }

  std::wstring scratch;
  std::vector<PROCESS_INFORMATION> started;
};

TEST_F(RunningFixture, NoProgramFileYet) {
  EXPECT_FALSE(MainProgramLocked());
  EXPECT_FALSE(MainProgramRunning());
}

TEST_F(RunningFixture, IdleProgramFileIsNotLockedAndNotChanged) {
  const std::wstring program = InstallDir + L"\\Lirvox.exe";
  Install(program);
  const std::string before = ReadBytes(program);
  const FILETIME written = LastWrite(program);
  // Puts a gap between the copy and the queries, so a rewrite of the file would show as a later
  // write time.
  Sleep(20);
  EXPECT_FALSE(MainProgramLocked());
  EXPECT_FALSE(MainProgramRunning());
  EXPECT_EQ(ReadBytes(program), before);
  const FILETIME after = LastWrite(program);
  EXPECT_EQ(CompareFileTime(&written, &after), 0);

  // Access denied is not a sharing violation. (Wine lets root open read-only files for
  // writing, which gives the same answer by the other branch.)
  ASSERT_TRUE(SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(MainProgramLocked());
  EXPECT_EQ(ReadBytes(program), before);
  // Windows refuses to delete a read-only file, so the attribute does not outlive the test.
  SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(RunningFixture, ProgramRunningFromInstallDir) {
  SetupConfig = L"\uFEFF[发布]\r\nmain_exe=沃声 变声器.exe\r\n";
  const std::wstring program = InstallDir + L"\\沃声 变声器.exe";
  Install(program);
  Start(program);
  EXPECT_TRUE(MainProgramLocked());
  EXPECT_TRUE(MainProgramRunning());

  // The image path is compared without regard to case.
  const std::wstring typed = InstallDir;
  // CharUpperW changes the string in place, so the original spelling is kept in `typed` for the
  // loop below.
  std::wstring upper = InstallDir;
  CharUpperW(upper.data());
  InstallDir = upper;
  EXPECT_TRUE(MainProgramRunning());

  // A directory stored with trailing separators still names the running image.
  for (const wchar_t* tail : {L"\\", L"\\\\", L"/"}) {
    InstallDir = typed + tail;
    EXPECT_TRUE(MainProgramRunning()) << Narrow(InstallDir);
    EXPECT_TRUE(MainProgramLocked()) << Narrow(InstallDir);
  }
}

TEST_F(RunningFixture, CopyRunningElsewhereIsNotSeen) {
  Install(InstallDir + L"\\Lirvox.exe");
  const std::wstring elsewhere = scratch + L"\\elsewhere";
  ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
  Install(elsewhere + L"\\Lirvox.exe");
  // The same file name runs from another folder while the installed copy stays idle, so a match by
  // name alone would fail here.
  Start(elsewhere + L"\\Lirvox.exe");
  EXPECT_FALSE(MainProgramLocked());
  EXPECT_FALSE(MainProgramRunning());
}

}  // namespace
