#include "install/install_job.h"

#include <objbase.h>

#include "app/config.h"
#include "app/install_state.h"
#include "app/resources.h"
#include "app/setup_log.h"
#include "app/stop_request.h"
#include "install/disk_space.h"
#include "install/file_holders.h"
#include "install/install_options.h"
#include "install/registration.h"
#include "install/shortcuts.h"
#include "install/vst3_plugin.h"
#include "payload/install_journal.h"
#include "payload/journal_undo.h"
#include "payload/release_manifest.h"
#include "payload/unwritten_files.h"

namespace {

bool Fail(const std::wstring& message) {
  InstallError = message;
  return false;
}

bool Stopped() { return StopRequested() && !Fail(L"安装已取消。"); }

// A file that could not be replaced may still be there with an earlier release's bytes; checked
// first, since the files moved aside before it are missing now.
bool NoUnwrittenFiles() {
  std::wstring unwritten;
  DWORD error = 0;
  if (!FirstUnwrittenFile(&unwritten, &error)) return true;
  const std::wstring prefix = InstallDir + L"\\";
  const std::wstring relative = unwritten.compare(0, prefix.size(), prefix) == 0
                                    ? unwritten.substr(prefix.size())
                                    : unwritten;
  const std::wstring text = UnwrittenFileText(relative, FileHolderQuery(unwritten), error);
  // A disk that filled anyway (another program wrote meanwhile): the figures of the check
  // before the first write, as they stand now, before the undo frees the space again.
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
    return Fail(DiskSpaceText(InstallDiskSpace(InstallDir)) + L"\n" + text);
  return Fail(text);
}

// The step's result in the log, passed on.
bool Logged(const wchar_t* step, bool succeeded) {
  LogResult(step, succeeded, succeeded ? 0 : GetLastError());
  if (!succeeded && !InstallError.empty()) LogLine(std::wstring(L"  ") + InstallError);
  return succeeded;
}

}  // namespace

bool VerifyReleaseFiles() {
  if (!NoUnwrittenFiles()) return false;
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
  if (!JournalBeforeWrite(path)) return Fail(L"无法写入卸载程序。");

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
  if (Stopped() || !Logged(L"files written", NoUnwrittenFiles()) ||
      !Logged(L"release list checked", CheckReleaseManifest()) ||
      !Logged(L"release files verified", VerifyReleaseFiles()) || Stopped())
    return false;

  const std::wstring uninstaller = InstallDir + L"\\uninstall.exe";
  if (!Logged(L"uninstall.exe written", WriteUninstaller(uninstaller)) || Stopped()) return false;
  // Without the mark of the web the system does not treat the uninstaller as downloaded; the
  // stream normally does not exist, so the result does not matter.
  DeleteFileW((uninstaller + L":Zone.Identifier").c_str());

  JournalKey(UninstallKeyPath);
  RegisterUninstall();  // a missing registration does not fail the installation
  LogLine(L"registered");
  const std::wstring mainProgram =
      InstallDir + L"\\" + ConfigGet(L"发布", L"main_exe", L"Lirvox.exe");
  if (Stopped()) return false;
  if (CreateDesktopShortcut) CreateDesktopShortcutStep(mainProgram);
  if (Stopped()) return false;
  if (InstallVst3) {
    DeployVst3Plugin();
    LogLine(L"VST3 plug-in deployed");
  }
  if (Stopped()) return false;
  CreateStartMenuStep(mainProgram);
  return !Stopped();
}

DWORD WINAPI InstallJob(LPVOID) {
  // The shortcut objects need COM on this thread.
  HRESULT com = CoInitialize(nullptr);
  if (RunInstallSteps()) {
    CommitJournal();  // the earlier release's files set aside go only now
    RemoveEarlierPluginCopy();
    InstallDone = true;
  } else if (StopRequested()) {
    // The window undoes a stopped attempt once every job has ended.
  } else {
    if (JournalActive()) {
      InstallError += L"\n\n" + UndoOutcomeText(UndoCurrentAttempt());
      PayloadState.exchange(0);  // undone: a new attempt unpacks again
    }
    InstallFailed.exchange(1);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  InstallStarted.exchange(0);
  return 0;
}
