#include "install/vst3_plugin.h"

#include <shlobj.h>

#include "app/install_state.h"
#include "app/window_messages.h"
#include "install/delete_tree.h"
#include "install/plugin_helper.h"
#include "install/vst3_record.h"

bool PluginPromptAllowed = true;
PluginPlace DeployedPluginPlace = PluginPlace::kNone;

namespace {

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

void DeployVst3Plugin() {
  DeployedPluginPlace = PluginPlace::kNone;
  const std::wstring source = InstallDir + L"\\" + kPluginFolderName;
  const std::vector<std::wstring> bundles = BundleNames(source);
  if (bundles.empty()) return;
  const PluginRecord earlier = RecordedPlugin();

  PluginAttempts attempts;
  attempts.copyToCommon = [&] { return DeployInto(source, CommonPluginFolder()); };
  attempts.elevatedCopy = [&] {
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
  RemovePluginBundles(earlier.folder, earlier.bundles);
}
