// The desktop shortcut and the start-menu folder with the program and uninstaller shortcuts,
// all for the current user. The uninstaller finds them again by the same configuration names.
#pragma once

#include <string>

// The three shortcut files, from the configuration names ([快捷方式] desktop_name, start_menu).
std::wstring DesktopLinkPath(const std::wstring& desktopFolder);
struct StartMenuLinks {
  std::wstring folder;         // programs folder + "\" + start-menu name
  std::wstring programLink;    // folder + "\" + name + ".lnk"
  std::wstring uninstallLink;  // folder + "\卸载" + name + ".lnk"
};
StartMenuLinks StartMenuLinksIn(const std::wstring& programsFolder);

// Writes one shortcut file with the working directory InstallDir and the icon of its target
// (index 0), overwriting a file of the same name. COM must be initialised on this thread.
bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target,
                    const std::wstring& arguments);

// The desktop shortcut to the program inside the given desktop folder.
void CreateDesktopShortcutIn(const std::wstring& desktopFolder, const std::wstring& mainProgram);
// The start-menu folder inside the given programs folder, holding the program's shortcut and the
// uninstaller's ("uninstall.exe" in InstallDir, with "/uninstall").
void CreateStartMenuShortcutsIn(const std::wstring& programsFolder,
                                const std::wstring& mainProgram);

// The install job's steps in the user's own desktop and start-menu programs folders; a folder
// the system cannot name skips its step. Failures only leave a shortcut missing.
void CreateDesktopShortcutStep(const std::wstring& mainProgram);
void CreateStartMenuStep(const std::wstring& mainProgram);
