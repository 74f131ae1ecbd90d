#include "install/disk_space.h"

#include "app/build_settings.h"
#include "app/decimal_text.h"
#include "app/resources.h"

namespace {

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kSmallestCluster = 4096;

BOOL SystemVolumeSpace(const std::wstring& folder, ULARGE_INTEGER* available, DWORD* clusterBytes) {
  // GetDiskFreeSpaceW wants the root; the free space is asked of the folder itself, where a
  // mounted volume or a quota may differ from the drive's.
  const std::wstring root = folder.substr(0, 3);
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                        &clusters))
    *clusterBytes = sectorsPerCluster * bytesPerSector;
  return GetDiskFreeSpaceExW(folder.c_str(), available, nullptr, nullptr);
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// `tenths` of a unit as "12.3".
std::wstring Tenths(uint64_t tenths) {
  return DecimalText(static_cast<long long>(tenths / 10)) + L"." +
         DecimalText(static_cast<long long>(tenths % 10));
}

}  // namespace

BOOL (*VolumeSpaceQuery)(const std::wstring&, ULARGE_INTEGER*, DWORD*) = SystemVolumeSpace;

uint64_t InstallSpaceNeeded(uint64_t releaseBytes, uint64_t fileCount, uint64_t uninstallerBytes,
                            uint64_t clusterBytes) {
  const uint64_t cluster = clusterBytes > kSmallestCluster ? clusterBytes : kSmallestCluster;
  return releaseBytes + uninstallerBytes + (fileCount + 2) * cluster;
}

std::wstring NearestExistingFolder(const std::wstring& dir, bool (*exists)(const std::wstring&)) {
  std::wstring path = dir;
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  while (!path.empty()) {
    if (exists(path)) return path;
    const size_t cut = path.find_last_of(L'\\');
    if (cut == std::wstring::npos || cut + 1 == path.size()) break;  // the root is missing
    path.resize(cut <= 2 ? cut + 1 : cut);  // "D:\x" goes to "D:\", "D:\x\y" to "D:\x"
  }
  return L"";
}

std::wstring DiskSpaceText(const DiskSpace& space) {
  std::wstring needed, available;
  if (space.needed >= kGiB) {
    const uint64_t rest = space.needed % kGiB;
    needed = Tenths(space.needed / kGiB * 10 + (rest * 10 + kGiB - 1) / kGiB) + L" GB";
    available = Tenths(space.available / kGiB * 10 + space.available % kGiB * 10 / kGiB) + L" GB";
  } else {
    needed = DecimalText(static_cast<long long>((space.needed + kMiB - 1) / kMiB)) + L" MB";
    available = DecimalText(static_cast<long long>(space.available / kMiB)) + L" MB";
  }
  return L"磁盘空间不足：需要 " + needed + L"，可用 " + available;
}

DiskSpace InstallDiskSpace(const std::wstring& dir) {
  DiskSpace space;
  space.available = UINT64_MAX;
  DWORD uninstallerBytes = 0;
  LockOwnRcData(kUninstallerResource, &uninstallerBytes);
  DWORD cluster = 0;
  ULARGE_INTEGER available{};
  const std::wstring folder = NearestExistingFolder(dir, FolderExists);
  // A volume that does not answer is not refused: a disk that fills is still caught, and undone,
  // when a file cannot be written.
  if (!folder.empty() && VolumeSpaceQuery(folder, &available, &cluster))
    space.available = available.QuadPart;
  space.needed = InstallSpaceNeeded(ReleaseUnpackedBytes, ReleaseFileCount, uninstallerBytes, cluster);
  return space;
}
