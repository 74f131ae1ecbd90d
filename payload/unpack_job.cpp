#include "payload/unpack_job.h"

#include "app/resources.h"

#include <cstring>

#include "app/install_state.h"
#include "app/setup_log.h"
#include "app/stop_request.h"
#include "app/window_messages.h"
#include "payload/journal_undo.h"
#include "payload/own_file.h"
#include "payload/payload_cipher.h"
#include "payload/unpack_archive.h"

namespace {

const BYTE SevenZipSignature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};

// The plaintext length when the resource is a payload under this build's key holding a 7z
// archive: valid padding, more than 32 bytes, the signature in front. Checked before anything is
// written, so a wrong key or a foreign payload fails before the first file.
bool CheckPayload(const BYTE* resource, DWORD size, uint64_t* plainSize) {
  PayloadCipher cipher;
  if (!OpenPayloadCipher(cipher)) return false;
  BYTE first[kCipherBlock];
  bool ok = PayloadPlainSize(cipher, resource, size, plainSize) && *plainSize > 32 &&
            DecryptPayloadBlocks(cipher, resource, 0, 1, first) &&
            memcmp(first, SevenZipSignature, sizeof(SevenZipSignature)) == 0;
  ClosePayloadCipher(cipher);
  return ok;
}

}  // namespace

const BYTE* LockPayloadResource(DWORD* size) { return LockOwnRcData(kPayloadResource, size); }

bool UnpackPayload(const BYTE* resource, DWORD size, const std::wstring& targetDir, bool fromFile) {
  if (!resource || size == 0) return false;
  ArchiveSource source;
  if (!CheckPayload(resource, size, &source.size)) return false;
  source.bytes = resource;
  source.encrypted = true;
  // Read from the file, the payload's pages never join the process's memory.
  const std::wstring self = fromFile ? RunningExecutablePath() : std::wstring();
  if (!self.empty() && OwnFileOffset(resource, size, &source.fileOffset)) source.file = self.c_str();
  bool unpacked = UnpackArchiveSource(source, targetDir);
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
  LogLine(L"unpacking the payload into " + InstallDir);
  const bool unpacked = UnpackPayload(resource, size, InstallDir) && !StopRequested();
  LogResult(L"payload unpacked", unpacked, unpacked ? 0 : GetLastError());
  // A failed attempt is undone here; a stopped one by the window, once every job has ended.
  if (!unpacked && !StopRequested() && JournalActive())
    InstallError = UndoOutcomeText(UndoCurrentAttempt());
  EndPayloadJob(unpacked);
  return 0;
}
