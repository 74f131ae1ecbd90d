#include "install/disk_space.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/build_settings.h"
#include "tests/support/test_paths.h"

namespace {

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;

// Two clusters are added beyond one per file: 18 files give 20 * 4096 = 81920 bytes on top of
// 1400000. A cluster size of 0 or 512 is raised to 4096.
TEST(DiskSpace, NeedCountsTheUninstallerAndAClusterPerFile) {
  struct Case {
    const char* what;
    uint64_t bytes, files, uninstaller, cluster, needed;
  } cases[] = {
      {"4 KiB clusters", 1000000, 18, 400000, 4096, 1400000 + 20 * 4096},
      {"the cluster size unknown counts 4 KiB", 1000000, 18, 400000, 0, 1400000 + 20 * 4096},
      {"small sectors still count 4 KiB", 10, 1, 0, 512, 10 + 3 * 4096},
      {"exFAT's large clusters", 5 * kGiB, 3000, 400000, 128 * 1024,
       5 * kGiB + 400000 + 3002ull * 128 * 1024},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InstallSpaceNeeded(c.bytes, c.files, c.uninstaller, c.cluster), c.needed) << c.what;
}

// The need decides the unit for both figures: from 1 GiB up it is tenths of a GB, below that whole
// MB. 1.2 GiB is 1288490188.8 bytes, so 1288490188 free falls to 1.1 while 1288490189 needed
// climbs to 1.3.
TEST(DiskSpace, TheNoticeNamesBothFigures) {
  struct Case {
    uint64_t needed, available;
    const wchar_t* text;
  } cases[] = {
      {1234567890, 900000000, L"磁盘空间不足：需要 1.2 GB，可用 0.8 GB"},
      // One byte apart around 1.2 GB: the need goes up and the free space down, so the notice
      // never reads "需要 1.2 GB，可用 1.2 GB".
      {kGiB * 12 / 10 + 1, kGiB * 12 / 10, L"磁盘空间不足：需要 1.3 GB，可用 1.1 GB"},
      {kGiB, kGiB - 1, L"磁盘空间不足：需要 1.0 GB，可用 0.9 GB"},
      {25 * kGiB + 1, 3 * kGiB, L"磁盘空间不足：需要 25.1 GB，可用 3.0 GB"},
      {kGiB - 1, 100 * kMiB + kMiB - 1, L"磁盘空间不足：需要 1024 MB，可用 100 MB"},
      {35 * kMiB + 1, 0, L"磁盘空间不足：需要 36 MB，可用 0 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(DiskSpaceText({c.needed, c.available}), c.text) << c.needed;
}

std::set<std::wstring> existing;
bool Exists(const std::wstring& path) { return existing.count(path) != 0; }

TEST(DiskSpace, TheNearestExistingFolderIsAsked) {
  existing = {L"D:\\", L"D:\\Games"};
  EXPECT_EQ(NearestExistingFolder(L"D:\\Games", Exists), L"D:\\Games");
  EXPECT_EQ(NearestExistingFolder(L"D:\\Games\\沃澜网络\\Lirvox", Exists), L"D:\\Games");
  EXPECT_EQ(NearestExistingFolder(L"D:\\Games\\Lirvox\\", Exists), L"D:\\Games");
  EXPECT_EQ(NearestExistingFolder(L"D:\\Lirvox", Exists), L"D:\\");
  EXPECT_EQ(NearestExistingFolder(L"D:\\", Exists), L"D:\\");
  EXPECT_EQ(NearestExistingFolder(L"E:\\Lirvox", Exists), L"") << "no such drive";
  EXPECT_EQ(NearestExistingFolder(L"", Exists), L"");
}

std::wstring askedFolder;
uint64_t volumeBytes = 0;
BOOL SmallVolume(const std::wstring& folder, ULARGE_INTEGER* available, DWORD* cluster) {
  askedFolder = folder;
  available->QuadPart = volumeBytes;
  *cluster = 8192;
  return TRUE;
}
BOOL SilentVolume(const std::wstring&, ULARGE_INTEGER*, DWORD*) { return FALSE; }

TEST(DiskSpace, TheReleaseIsWeighedAgainstItsVolume) {
  const std::wstring scratch = ScratchDir();
  const auto system = VolumeSpaceQuery;
  volumeBytes = 5 * kMiB;
  VolumeSpaceQuery = SmallVolume;
  // Neither trailing folder exists, so the question has to climb to the scratch folder.
  const DiskSpace space = InstallDiskSpace(scratch + L"\\新\\Lirvox");
  EXPECT_EQ(askedFolder, scratch);
  EXPECT_EQ(space.available, 5 * kMiB);
  // The test program has no embedded uninstaller.
  EXPECT_EQ(space.needed, ReleaseUnpackedBytes + (ReleaseFileCount + 2) * 8192ull);

  // A query that fails must yield UINT64_MAX, which no need can exceed.
  VolumeSpaceQuery = SilentVolume;
  EXPECT_EQ(InstallDiskSpace(scratch).available, UINT64_MAX) << "a silent volume is not refused";
  VolumeSpaceQuery = system;
}

TEST(DiskSpace, TheSystemAnswersForTheScratchVolume) {
  const DiskSpace space = InstallDiskSpace(ScratchDir() + L"\\nowhere\\Lirvox");
  EXPECT_GT(space.available, 0u);
  EXPECT_LT(space.available, UINT64_MAX);
}

}  // namespace
