/*
 * Carries out a plug-in copy, removal or restoration asked for on this process's command line, and
 * starts such a process through the consent prompt for a caller. RunPluginHelper splits the
 * command line, PluginHelperActionOf turns it into an action with its values, and
 * RunPluginHelperWith passes those to the matching handler. Each handler works out the common
 * folder itself, so the arguments supply only names to be checked and an installation directory
 * that must match the registered one. The handler's result is the exit code that
 * StartThroughPrompt reads on the other side.
 */
#include "install/plugin_helper.h"

#include <shellapi.h>

#include "install/install_dir_path.h"
#include "install/registration.h"
#include "install/vst3_places.h"
#include "install/vst3_record.h"
#include "install/plugin_bundles.h"
#include "payload/install_journal.h"

namespace {

constexpr DWORD kHelperWaitMs = 120000;

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A path that does not fit is cut short and reported as MAX_PATH characters, so that length
  // counts as failure too.
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

bool StartThroughPrompt(HWND owner, const std::wstring& parameters, DWORD* exitCode) {
  const std::wstring self = OwnPath();
  if (self.empty()) return false;
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // NOCLOSEPROCESS supplies the handle waited on below, NOASYNC finishes the launch before the
  // call returns, and NO_UI leaves error reporting to the caller.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = owner;
  info.lpVerb = L"runas";
  info.lpFile = self.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info) || !info.hProcess) return false;
  // On a timeout only the handle is closed and the helper keeps running, so false does not prove
  // that nothing was changed.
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
    // The held backslashes are written once the next character is known: a\b keeps its one, while
    // one before a quote becomes 2 * 1 + 1 = 3, a literal backslash and an escaped quote.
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
  // Four arguments are the verb, the directory, the aside name and at least one bundle, which lets
  // RunPluginHelperWith index the values without a check.
  if (SameText(args[0], L"/vst3restore") && args.size() >= 4) {
    values->assign(args.begin() + 1, args.end());
    return PluginHelperAction::kRestore;
  }
  return PluginHelperAction::kNone;
}

namespace {

// Only the registered installation's own folders, whatever the command line says: "" otherwise.
std::wstring RegisteredDirectory(const std::wstring& dir) {
  const std::wstring asked = NormalisedLocation(dir);
  const std::wstring registered = NormalisedLocation(RegisteredInstallLocation());
  // Two empty locations would compare equal, so either being empty refuses the request first.
  return asked.empty() || registered.empty() || !SameText(asked, registered) ? std::wstring() : asked;
}

}  // namespace

int PluginHelperCopy(const std::wstring& dir) {
  const std::wstring asked = RegisteredDirectory(dir);
  if (asked.empty()) return kPluginHelperRefused;
  const std::wstring source = JoinInstallPath(asked, kPluginFolderName);
  const std::wstring target = CommonPluginFolder();
  return CopyPluginBundles(source, target, nullptr) ? kPluginHelperDone : kPluginHelperFailed;
}

int PluginHelperRemove(const std::vector<std::wstring>& bundles) {
  const std::wstring folder = CommonPluginFolder();
  // All names are checked before the first removal, so a refused request changes nothing.
  for (const std::wstring& bundle : bundles)
    if (!IsBundleName(bundle)) return kPluginHelperRefused;
  const bool removed = RemovePluginBundles(folder, bundles);
  return removed ? kPluginHelperDone : kPluginHelperFailed;
}

int PluginHelperRestore(const std::wstring& dir, const std::wstring& asideName,
                        const std::vector<std::wstring>& bundles) {
  const std::wstring asked = RegisteredDirectory(dir);
  if (asked.empty() || !IsAsideFolderName(asideName) || bundles.empty()) return kPluginHelperRefused;
  for (const std::wstring& bundle : bundles)
    if (!IsBundleName(bundle)) return kPluginHelperRefused;
  const std::wstring folder = CommonPluginFolder(), aside = JoinInstallPath(asked, asideName);
  bool done = true;
  std::vector<std::wstring> added;
  // A failure does not stop the loop; the other bundles are still handled. With A and B named and
  // a copy of A only, A is replaced and B joins the list to remove.
  for (const std::wstring& bundle : bundles) {
    const std::wstring copy = BundleAsideCopy(aside, bundle);
    if (GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES) added.push_back(bundle);
    else if (!ReplaceBundleEntry(copy, folder + L"\\" + bundle)) done = false;
  }
  // Last: the product folder goes only when nothing is left in it.
  if (!added.empty() && !RemovePluginBundles(folder, added)) done = false;
  return done ? kPluginHelperDone : kPluginHelperFailed;
}

bool RunPluginHelperWith(const std::vector<std::wstring>& args, int* exitCode) {
  std::vector<std::wstring> values;
  switch (PluginHelperActionOf(args, &values)) {
    case PluginHelperAction::kCopy:
      *exitCode = PluginHelperCopy(values[0]);
      return true;
    case PluginHelperAction::kRemove:
      *exitCode = PluginHelperRemove(values);
      return true;
    case PluginHelperAction::kRestore:
      *exitCode = PluginHelperRestore(values[0], values[1], {values.begin() + 2, values.end()});
      return true;
    case PluginHelperAction::kNone:
      break;
  }
  return false;
}

bool RunPluginHelper(int* exitCode) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return false;
  // The strings are copied here because LocalFree releases them together with the array.
  std::vector<std::wstring> args(argv + (count > 0 ? 1 : 0), argv + count);
  LocalFree(argv);
  return RunPluginHelperWith(args, exitCode);
}
