#include "app/setup_switches.h"

#include <windows.h>

SetupSwitches Switches;

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool Same(const std::wstring& a, const wchar_t* b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

// `token` is NAME=value (NAME given with its "=") with a value that is not empty.
bool TakeValue(const std::wstring& token, const wchar_t* name, std::wstring* value, bool* valid) {
  const size_t n = wcslen(name);
  if (token.size() < n || !Same(token.substr(0, n), name)) return false;
  *value = token.substr(n);
  if (value->empty()) *valid = false;
  return true;
}

}  // namespace

SetupSwitches ParseSetupSwitches(const wchar_t* commandLine, bool uninstaller) {
  SetupSwitches s;
  const std::wstring line = commandLine ? commandLine : L"";
  size_t at = 0;
  while (at < line.size()) {
    if (IsBlank(line[at])) {
      ++at;
      continue;
    }
    // The conventional final form: everything after it is the directory, blanks included.
    if (!uninstaller && line.size() - at >= 3 && Same(line.substr(at, 3), L"/D=")) {
      std::wstring rest = line.substr(at + 3);
      while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
      s.dirGiven = true;
      s.dir = rest;
      if (rest.empty()) s.valid = false;
      break;
    }
    // One token: up to a blank outside quotes; the quotes themselves are dropped.
    std::wstring token;
    bool quoted = false;
    for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
      if (line[at] == L'"') {
        quoted = !quoted;
      } else {
        token += line[at];
      }
    }
    if (Same(token, L"/S") || Same(token, L"/VERYSILENT")) {
      s.ui = SetupUi::kNone;
    } else if (Same(token, L"/SILENT")) {
      if (s.ui != SetupUi::kNone) s.ui = SetupUi::kProgressOnly;
    } else if (Same(token, L"/?") || Same(token, L"/HELP")) {
      s.help = true;
    } else if (Same(token, L"/SUPPRESSMSGBOXES") || Same(token, L"/NORESTART")) {
      // Accepted: unattended runs show no boxes and nothing here ever restarts the machine.
    } else if (TakeValue(token, L"/LOG=", &s.log, &s.valid)) {
    } else if (Same(token, L"/uninstall")) {
      // The mode is decided on its own; in the installer's role the switch changes nothing.
    } else if (Same(token, L"/elevated")) {
      s.elevated = true;
    } else if (!uninstaller && TakeValue(token, L"/DIR=", &s.dir, &s.valid)) {
      s.dirGiven = true;
    } else if (!uninstaller && Same(token, L"/NODESKTOP")) {
      s.noDesktop = true;
    } else if (!uninstaller && Same(token, L"/NOVST3")) {
      s.noVst3 = true;
    } else {
      s.valid = false;
    }
  }
  return s;
}

const wchar_t* UsageText(bool uninstaller) {
  if (uninstaller)
    return L"uninstall.exe [/S | /VERYSILENT | /SILENT] [/LOG=\"文件\"]\n\n"
           L"/S, /VERYSILENT\t不显示窗口，直接卸载\n"
           L"/SILENT\t只显示卸载进度\n"
           L"/LOG=\"文件\"\t把卸载步骤写入该文件";
  return L"安装程序 [/S | /VERYSILENT | /SILENT] [/DIR=\"目录\"] [/NODESKTOP] [/NOVST3] "
         L"[/LOG=\"文件\"] [/D=目录]\n\n"
         L"/S, /VERYSILENT\t不显示窗口，直接安装\n"
         L"/SILENT\t只显示安装进度\n"
         L"/DIR=\"目录\"\t安装目录（/D=目录 须放在最后）\n"
         L"/NODESKTOP\t不创建桌面快捷方式\n"
         L"/NOVST3\t不安装 VST3 插件\n"
         L"/LOG=\"文件\"\t把安装步骤写入该文件";
}
