/*
 * Creates the current user's desktop and start-menu links. The two step functions look up the
 * user's folders and pass them on; the functions they call build the link paths from configured
 * names and write each link through CreateShortcut, which logs the outcome. The journal is told of
 * a path before it is written. InstallDir gives the working directory and the uninstaller's place,
 * so it must be set beforehand.
 */
#include "install/shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "app/config.h"
#include "app/install_state.h"
#include "app/setup_log.h"
#include "payload/install_journal.h"

namespace {

std::wstring StartMenuName() { return ConfigGet(L"快捷方式", L"start_menu", L"Lirvox"); }

// The folder's path, or empty when the system cannot name it.
std::wstring UserFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

}  // namespace

std::wstring DesktopLinkPath(const std::wstring& desktopFolder) {
  return desktopFolder + L"\\" + ConfigGet(L"快捷方式", L"desktop_name", L"Lirvox") + L".lnk";
}

StartMenuLinks StartMenuLinksIn(const std::wstring& programsFolder) {
  const std::wstring name = StartMenuName();
  // One name serves for the folder and both links: Lirvox gives Lirvox\Lirvox.lnk and
  // Lirvox\卸载Lirvox.lnk below the programs folder.
  const std::wstring folder = programsFolder + L"\\" + name;
  return {folder, folder + L"\\" + name + L".lnk", folder + L"\\卸载" + name + L".lnk"};
}

namespace {

bool WriteShortcut(const std::wstring& linkPath, const std::wstring& target,
                   const std::wstring& arguments) {
  // When the journal refuses the path, nothing is written.
  if (!JournalBeforeWrite(linkPath)) return false;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return false;

  // SetPath answers S_FALSE for a target that does not exist yet; that is still a success.
  bool configured = SUCCEEDED(link->SetPath(target.c_str())) &&
                    SUCCEEDED(link->SetArguments(arguments.c_str())) &&
                    SUCCEEDED(link->SetWorkingDirectory(InstallDir.c_str())) &&
                    SUCCEEDED(link->SetIconLocation(target.c_str(), 0));
  IPersistFile* file = nullptr;
  if (!configured ||
      FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    // The query runs only after a complete configuration, so on this path only the link interface
    // is held.
    link->Release();
    return false;
  }
  HRESULT saved = file->Save(linkPath.c_str(), TRUE);
  file->Release();
  link->Release();
  // Save's success alone is not enough; the file must also be there before the shell is told of
  // it.
  if (FAILED(saved) || GetFileAttributesW(linkPath.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, linkPath.c_str(), nullptr);
  return true;
}

}  // namespace

bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target,
                    const std::wstring& arguments) {
  const bool made = WriteShortcut(linkPath, target, arguments);
  LogResult(L"shortcut " + linkPath, made, 0);
  return made;
}

void CreateDesktopShortcutIn(const std::wstring& desktopFolder, const std::wstring& mainProgram) {
  CreateShortcut(DesktopLinkPath(desktopFolder), mainProgram, L"");
}

void CreateStartMenuShortcutsIn(const std::wstring& programsFolder,
                                const std::wstring& mainProgram) {
  const StartMenuLinks links = StartMenuLinksIn(programsFolder);
  // Comes before the creation, while folders that are missing can still be told from those already
  // there.
  JournalFolders(links.folder);
  int created = SHCreateDirectoryExW(nullptr, links.folder.c_str(), nullptr);
  // A folder left by an earlier installation is fine; links of the same name in it are
  // overwritten.
  if (created != ERROR_SUCCESS && created != ERROR_FILE_EXISTS && created != ERROR_ALREADY_EXISTS)
    return;
  CreateShortcut(links.programLink, mainProgram, L"");
  CreateShortcut(links.uninstallLink, InstallDir + L"\\uninstall.exe", L"/uninstall");
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW, links.folder.c_str(), nullptr);
}

void CreateDesktopShortcutStep(const std::wstring& mainProgram) {
  const std::wstring desktop = UserFolder(CSIDL_DESKTOPDIRECTORY);
  // An empty folder would turn the link path into \Lirvox.lnk, in the root of the current drive.
  if (!desktop.empty()) CreateDesktopShortcutIn(desktop, mainProgram);
}

void CreateStartMenuStep(const std::wstring& mainProgram) {
  const std::wstring programs = UserFolder(CSIDL_PROGRAMS);
  if (!programs.empty()) CreateStartMenuShortcutsIn(programs, mainProgram);
}
