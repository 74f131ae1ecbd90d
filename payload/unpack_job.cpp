#include "payload/unpack_job.h"

#include "app/resources.h"

#include <cstring>
#include <vector>

#include "app/install_state.h"
#include "app/window_messages.h"
#include "payload/decrypt.h"
#include "payload/unpack_archive.h"

namespace {

const BYTE SevenZipSignature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};

}  // namespace

const BYTE* LockPayloadResource(DWORD* size) { return LockOwnRcData(kPayloadResource, size); }

bool UnpackPayload(const BYTE* resource, DWORD size, const std::wstring& targetDir) {
  if (!resource || size == 0) return false;
  std::vector<BYTE> plaintext;
  if (!DecryptPayload(resource, size, plaintext)) return false;
  if (plaintext.size() <= 32 || memcmp(plaintext.data(), SevenZipSignature, sizeof(SevenZipSignature)) != 0)
    return false;
  bool unpacked = UnpackArchive(plaintext.data(), plaintext.size(), targetDir);
  PayloadProgress.exchange(unpacked ? 100 : 2);
  return unpacked;
}

void EndPayloadJob(bool succeeded) {
  PayloadProgress.exchange(succeeded ? 100 : 0);
  PayloadState.exchange(succeeded ? 1 : 2);
  if (!MainWindow) return;
  if (!succeeded)
    PostMessageW(MainWindow, WM_PAYLOAD_FAILED, 0, 0);
  else if (InstallRequested.load() == 1)
    PostMessageW(MainWindow, WM_PAYLOAD_READY, 0, 0);
}

DWORD WINAPI PayloadJob(LPVOID) {
  PayloadState.exchange(3);
  PayloadProgress.exchange(0);
  PayloadProgress.exchange(2);
  DWORD size = 0;
  const BYTE* resource = LockPayloadResource(&size);
  EndPayloadJob(UnpackPayload(resource, size, InstallDir));
  return 0;
}
