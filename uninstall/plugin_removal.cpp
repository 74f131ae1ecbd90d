#include "uninstall/plugin_removal.h"

#include "install/plugin_bundles.h"
#include "install/plugin_helper.h"
#include "install/vst3_places.h"
#include "install/vst3_plugin.h"
#include "install/vst3_record.h"
#include "uninstall/path_compare.h"

bool PluginCopyKept = false;

void RemoveRecordedPlugin(HWND window) {
  PluginCopyKept = false;
  const PluginRecord record = RecordedPlugin();
  if (RecordIsOurs(record, CommonVst3Folder(), PerUserVst3Folder()) &&
      !RemovePluginBundles(record.folder, record.bundles)) {
    // A copy in the user's own folder is always the user's to remove; the common one may need
    // administrator rights.
    const bool inCommon = SameIgnoringCase(record.folder, CommonPluginFolder());
    std::wstring parameters = L"/vst3remove";
    for (const std::wstring& bundle : record.bundles) parameters += L" " + QuotedArgument(bundle);
    DWORD code = kPluginHelperFailed;
    if (!inCommon || !PluginPromptAllowed || !ElevatedHelperStart(window, parameters, &code) ||
        code != kPluginHelperDone)
      PluginCopyKept = true;
  }
  DeleteProductKey();
}
