/*
 * Checks which exit code a windowless install ends with, at three stages: a refusal mapped
 * straight to its code, a whole run stopped by a substituted space query, and a failure judged
 * from the files recorded as unwritten. The tests work through process-wide state, so the
 * switches, the query and the record are put back or emptied afterwards.
 */
#include "ui/unattended_install.h"
#include "ui/unattended_end.h"

#include <gtest/gtest.h>

#include "app/exit_codes.h"
#include "app/setup_switches.h"
#include "install/disk_space.h"
#include "payload/unwritten_files.h"
#include "tests/support/test_paths.h"

TEST(UnattendedInstall, RefusalsEndWithTheirCodes) {
  EXPECT_EQ(RefusalExitCode(InstallRefusal::ProductRunning), kExitProductRunning);
  for (InstallRefusal refusal : {InstallRefusal::MissingDrive, InstallRefusal::PathTooLong,
                                 InstallRefusal::DirectoryNotCreatable,
                                 InstallRefusal::DirectoryChangesMeaning})
    EXPECT_EQ(RefusalExitCode(refusal), kExitFailed);
  EXPECT_EQ(RefusalExitCode(InstallRefusal::NotEnoughSpace), kExitDiskFull);
}

// /S into a directory on a volume too small for the release: 112, and nothing on the volume.
TEST(UnattendedInstall, AReleaseThatDoesNotFitEndsWith112BeforeAnythingIsWritten) {
  const std::wstring dir = ScratchDir() + L"\\小盘\\Lirvox";
  Switches.dirGiven = true;
  Switches.dir = dir;
  const auto system = VolumeSpaceQuery;
  VolumeSpaceQuery = [](const std::wstring&, ULARGE_INTEGER* available, DWORD* cluster) -> BOOL {
    // 64 KiB is 16 clusters of 4096 bytes, too little for the release.
    available->QuadPart = 64 * 1024;
    *cluster = 4096;
    return TRUE;
  };
  EXPECT_EQ(RunWindowlessInstall(), kExitDiskFull);
  VolumeSpaceQuery = system;
  Switches = SetupSwitches();
  EXPECT_EQ(ExitOutcome, kExitDiskFull);
  // Looks at the parent, so a folder made on the way to the target would fail the test too.
  EXPECT_FALSE(FolderExists(ScratchDir() + L"\\小盘"));
}

TEST(UnattendedInstall, AFileLeftUnwrittenForWantOfSpaceEndsWith112) {
  ForgetUnwrittenFiles();
  EXPECT_EQ(InstallFailureExitCode(), kExitFailed);
  NoteUnwrittenFile(L"D:\\Lirvox\\DSP\\model.bin", ERROR_DISK_FULL);
  EXPECT_EQ(InstallFailureExitCode(), kExitDiskFull);
  ForgetUnwrittenFiles();
  NoteUnwrittenFile(L"D:\\Lirvox\\DSP\\model.bin", ERROR_HANDLE_DISK_FULL);
  EXPECT_EQ(InstallFailureExitCode(), kExitDiskFull);
  ForgetUnwrittenFiles();
  // A file in use is no lack of space, so the general code stays.
  NoteUnwrittenFile(L"D:\\Lirvox\\Lirvox.exe", ERROR_SHARING_VIOLATION);
  EXPECT_EQ(InstallFailureExitCode(), kExitFailed);
  ForgetUnwrittenFiles();
}
