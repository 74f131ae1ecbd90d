#include "install/vst3_plugin.h"

#include <shlobj.h>

#include "app/install_state.h"
#include "app/window_messages.h"
#include "install/delete_tree.h"
#include "install/plugin_helper.h"
#include "install/vst3_record.h"
#include "payload/install_journal.h"
#include "payload/journal_undo.h"

bool PluginPromptAllowed = true;
PluginPlace DeployedPluginPlace = PluginPlace::kNone;

namespace {

PluginRecord EarlierPluginCopy;  // to remove once the installation stands

bool StartElevatedCopy(HWND owner, const std::wstring& installDir) {
  DWORD code = 0;
  return ElevatedHelperStart(owner, L"/vst3copy " + QuotedArgument(installDir), &code) &&
         code == kPluginHelperDone;
}

// Moves the plug-in into `folder` (the product's folder in a VST3 folder) and records it there.
bool DeployInto(const std::wstring& source, const std::wstring& folder) {
  if (folder.empty()) return false;
  PluginRecord record = {folder, {}};
  if (!MovePluginFolder(source, record.folder, &record.bundles)) return false;
  RecordPlugin(record);
  return true;
}

}  // namespace

bool (*ElevatedPluginCopy)(HWND owner, const std::wstring& installDir) = StartElevatedCopy;

bool UndoElevatedBundles(const Journal& journal, const std::vector<std::wstring>& added,
                         const std::vector<std::wstring>& replaced) {
  const std::wstring folder = CommonPluginFolder() + L"\\";
  const std::wstring asideName = journal.asideDir.substr(journal.asideDir.rfind(L'\\') + 1);
  std::wstring parameters = replaced.empty() ? L"/vst3remove"
                                             : L"/vst3restore " + QuotedArgument(journal.installDir) +
                                                   L" " + QuotedArgument(asideName);
  for (const std::vector<std::wstring>* paths : {&replaced, &added}) {
    for (const std::wstring& path : *paths) {
      const std::wstring name = path.substr(path.rfind(L'\\') + 1);
      if (CompareStringOrdinal(path.c_str(), -1, (folder + name).c_str(), -1, TRUE) != CSTR_EQUAL ||
          !IsBundleName(name))
        return false;
      parameters += L" " + QuotedArgument(name);
    }
  }
  DWORD code = kPluginHelperFailed;
  return PluginPromptAllowed && ElevatedHelperStart(MainWindow, parameters, &code) &&
         code == kPluginHelperDone;
}

void DeployVst3Plugin() {
  DeployedPluginPlace = PluginPlace::kNone;
  EarlierPluginCopy = {};
  const std::wstring source = InstallDir + L"\\" + kPluginFolderName;
  const std::vector<std::wstring> bundles = BundleNames(source);
  if (bundles.empty()) return;
  const PluginRecord earlier = RecordedPlugin();
  // The record of the plug-in's place is this attempt's to take back as well.
  JournalKey(ProductKeyPath());

  PluginAttempts attempts;
  attempts.copyToCommon = [&] { return DeployInto(source, CommonPluginFolder()); };
  attempts.elevatedCopy = [&] {
    // What the step writes this process may not undo: an undo asks the step again. A bundle
    // already there (an earlier release's) is copied aside first, readable as it is to every
    // user; without a complete copy nothing is overwritten.
    ElevatedBundleUndo = UndoElevatedBundles;
    std::vector<std::wstring> copies;
    for (const std::wstring& bundle : bundles) {
      const std::wstring path = CommonPluginFolder() + L"\\" + bundle;
      copies.emplace_back();
      if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      copies.back() = MakeBundleAside(bundle);
      if (!copies.back().empty() && !CopyBundleEntry(path, copies.back())) return false;
    }
    for (size_t i = 0; i < bundles.size(); ++i)
      JournalElevatedBundle(CommonPluginFolder() + L"\\" + bundles[i], copies[i]);
    if (!ElevatedPluginCopy(MainWindow, InstallDir)) return false;
    // The helper copies; the source is this user's to remove, and only after a complete copy.
    DeleteTreeChecked(source);
    RecordPlugin({CommonPluginFolder(), bundles});
    return true;
  };
  attempts.copyToPerUser = [&] { return DeployInto(source, PerUserPluginFolder()); };
  DeployedPluginPlace =
      ChoosePluginPlace(true, CommonFolderWritableQuery(CommonVst3Folder()), PluginPromptAllowed, attempts);

  // An earlier release's copy at the other place would load beside the new one.
  if (DeployedPluginPlace == PluginPlace::kNone || !RecordIsOurs(earlier, CommonVst3Folder(), PerUserVst3Folder())) return;
  const PluginRecord now = RecordedPlugin();
  if (CompareStringOrdinal(now.folder.c_str(), -1, earlier.folder.c_str(), -1, TRUE) == CSTR_EQUAL) return;
  EarlierPluginCopy = earlier;
  if (!JournalActive()) RemoveEarlierPluginCopy();
}

void RemoveEarlierPluginCopy() {
  if (!EarlierPluginCopy.folder.empty()) RemovePluginBundles(EarlierPluginCopy.folder, EarlierPluginCopy.bundles);
  EarlierPluginCopy = {};
}
