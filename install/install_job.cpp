#include "install/install_job.h"

#include <objbase.h>

#include "app/config.h"
#include "app/install_state.h"
#include "app/resources.h"
#include "install/file_holders.h"
#include "install/install_options.h"
#include "install/registration.h"
#include "install/shortcuts.h"
#include "install/vst3_plugin.h"
#include "payload/release_manifest.h"
#include "payload/unwritten_files.h"

namespace {

bool Fail(const std::wstring& message) {
  InstallError = message;
  return false;
}

}  // namespace

bool VerifyReleaseFiles() {
  // A file that could not be replaced may still be there with an earlier release's bytes.
  std::wstring unwritten;
  DWORD error = 0;
  if (FirstUnwrittenFile(&unwritten, &error)) {
    const std::wstring prefix = InstallDir + L"\\";
    const std::wstring relative = unwritten.compare(0, prefix.size(), prefix) == 0
                                      ? unwritten.substr(prefix.size())
                                      : unwritten;
    return Fail(UnwrittenFileText(relative, FileHolderQuery(unwritten), error));
  }
  for (const ReleaseRecord& record : ReleaseManifest) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(record.fullPath.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return Fail(L"安装后文件缺失：" + record.relativePath);
    uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size != record.size) return Fail(L"安装后文件大小不一致：" + record.relativePath);
  }
  return true;
}

namespace {

bool WriteUninstaller(const std::wstring& path) {
  DWORD size = 0;
  const BYTE* bytes = LockOwnRcData(kUninstallerResource, &size);
  if (!bytes) return Fail(L"安装包缺少卸载程序。");

  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(L"无法写入卸载程序。");
  DWORD written = 0;
  bool complete = WriteFile(file, bytes, size, &written, nullptr) && written == size;
  CloseHandle(file);
  return complete || Fail(L"无法写入卸载程序。");
}

}  // namespace

bool RunInstallSteps() {
  if (!CheckReleaseManifest() || !VerifyReleaseFiles()) return false;

  const std::wstring uninstaller = InstallDir + L"\\uninstall.exe";
  if (!WriteUninstaller(uninstaller)) return false;
  // Without the mark of the web the system does not treat the uninstaller as downloaded; the
  // stream normally does not exist, so the result does not matter.
  DeleteFileW((uninstaller + L":Zone.Identifier").c_str());

  RegisterUninstall();  // a missing registration does not fail the installation
  const std::wstring mainProgram =
      InstallDir + L"\\" + ConfigGet(L"发布", L"main_exe", L"Lirvox.exe");
  if (CreateDesktopShortcut) CreateDesktopShortcutStep(mainProgram);
  if (InstallVst3) DeployVst3Plugin();
  CreateStartMenuStep(mainProgram);
  return true;
}

DWORD WINAPI InstallJob(LPVOID) {
  // The shortcut objects need COM on this thread.
  HRESULT com = CoInitialize(nullptr);
  if (RunInstallSteps()) {
    InstallDone = true;
  } else {
    InstallFailed.exchange(1);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  InstallStarted.exchange(0);
  return 0;
}
