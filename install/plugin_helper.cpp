#include "install/plugin_helper.h"

#include <shellapi.h>

#include "install/install_dir_path.h"
#include "install/registration.h"
#include "install/vst3_places.h"
#include "install/plugin_bundles.h"

namespace {

constexpr DWORD kHelperWaitMs = 120000;

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool SingleName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

bool StartThroughPrompt(HWND owner, const std::wstring& parameters, DWORD* exitCode) {
  const std::wstring self = OwnPath();
  if (self.empty()) return false;
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = owner;
  info.lpVerb = L"runas";
  info.lpFile = self.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info) || !info.hProcess) return false;
  const bool ended = WaitForSingleObject(info.hProcess, kHelperWaitMs) == WAIT_OBJECT_0;
  const bool read = ended && GetExitCodeProcess(info.hProcess, exitCode);
  CloseHandle(info.hProcess);
  return read;
}

}  // namespace

bool (*ElevatedHelperStart)(HWND owner, const std::wstring& parameters, DWORD* exitCode) =
    StartThroughPrompt;

std::wstring QuotedArgument(const std::wstring& value) {
  // CommandLineToArgvW's rules: backslashes are literal except before a quote, where each pair
  // stands for one.
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : value) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

PluginHelperAction PluginHelperActionOf(const std::vector<std::wstring>& args,
                                        std::vector<std::wstring>* values) {
  values->clear();
  if (args.empty()) return PluginHelperAction::kNone;
  if (SameText(args[0], L"/vst3copy") && args.size() == 2) {
    values->push_back(args[1]);
    return PluginHelperAction::kCopy;
  }
  if (SameText(args[0], L"/vst3remove")) {
    values->assign(args.begin() + 1, args.end());
    return PluginHelperAction::kRemove;
  }
  return PluginHelperAction::kNone;
}

int PluginHelperCopy(const std::wstring& dir) {
  // Only the registered installation's own plug-in folder, whatever the command line says.
  const std::wstring asked = NormalisedLocation(dir);
  const std::wstring registered = NormalisedLocation(RegisteredInstallLocation());
  if (asked.empty() || registered.empty() || !SameText(asked, registered))
    return kPluginHelperRefused;
  const std::wstring source = JoinInstallPath(asked, kPluginFolderName);
  const std::wstring target = CommonPluginFolder();
  return CopyPluginBundles(source, target, nullptr) ? kPluginHelperDone : kPluginHelperFailed;
}

int PluginHelperRemove(const std::vector<std::wstring>& bundles) {
  const std::wstring folder = CommonPluginFolder();
  for (const std::wstring& bundle : bundles)
    if (!SingleName(bundle)) return kPluginHelperRefused;
  const bool removed = RemovePluginBundles(folder, bundles);
  return removed ? kPluginHelperDone : kPluginHelperFailed;
}

bool RunPluginHelper(int* exitCode) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return false;
  std::vector<std::wstring> args(argv + (count > 0 ? 1 : 0), argv + count);
  LocalFree(argv);
  std::vector<std::wstring> values;
  switch (PluginHelperActionOf(args, &values)) {
    case PluginHelperAction::kCopy:
      *exitCode = PluginHelperCopy(values[0]);
      return true;
    case PluginHelperAction::kRemove:
      *exitCode = PluginHelperRemove(values);
      return true;
    case PluginHelperAction::kNone:
      break;
  }
  return false;
}
