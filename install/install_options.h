// The two choices of the options panel that the install job consults; both start ticked.
#pragma once

// "创建桌面快捷方式": whether the desktop shortcut is made.
extern bool CreateDesktopShortcut;
// "安装 VST3 版本": whether the plug-in is copied into the shared VST3 folder.
extern bool InstallVst3;
