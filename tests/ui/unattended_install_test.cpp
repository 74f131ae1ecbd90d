#include "ui/unattended_install.h"
#include "ui/unattended_end.h"

#include <gtest/gtest.h>

#include "app/exit_codes.h"
#include "payload/unwritten_files.h"

TEST(UnattendedInstall, RefusalsEndWithTheirCodes) {
  EXPECT_EQ(RefusalExitCode(InstallRefusal::ProductRunning), kExitProductRunning);
  for (InstallRefusal refusal : {InstallRefusal::MissingDrive, InstallRefusal::PathTooLong,
                                 InstallRefusal::DirectoryNotCreatable,
                                 InstallRefusal::DirectoryChangesMeaning})
    EXPECT_EQ(RefusalExitCode(refusal), kExitFailed);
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
  NoteUnwrittenFile(L"D:\\Lirvox\\Lirvox.exe", ERROR_SHARING_VIOLATION);
  EXPECT_EQ(InstallFailureExitCode(), kExitFailed);
  ForgetUnwrittenFiles();
}
