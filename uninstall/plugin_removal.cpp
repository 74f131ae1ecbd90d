/*
 * Tries the removal with this process's own rights first and turns to the elevated helper only for
 * the common folder. The reason a copy stayed is left in PluginCopyKept, which is reset at the
 * start of each call.
 */
#include "uninstall/plugin_removal.h"

#include "app/setup_log.h"
#include "install/plugin_bundles.h"
#include "install/plugin_helper.h"
#include "install/vst3_places.h"
#include "install/vst3_plugin.h"
#include "install/vst3_record.h"
#include "uninstall/path_compare.h"

PluginKept PluginCopyKept = PluginKept::kNo;

void RemoveRecordedPlugin(HWND window) {
  PluginCopyKept = PluginKept::kNo;
  const PluginRecord record = RecordedPlugin();
  // The record is checked before RemovePluginBundles runs, so a foreign one deletes nothing; the
  // second test below separates it from a successful removal and lets it pass unlogged.
  if (RecordIsOurs(record, CommonVst3Folder(), PerUserVst3Folder()) &&
      !RemovePluginBundles(record.folder, record.bundles)) {
    // A copy in the user's own folder is always the user's to remove; the common one may need
    // administrator rights.
    const bool inCommon = SameIgnoringCase(record.folder, CommonPluginFolder());
    std::wstring parameters = L"/vst3remove";
    for (const std::wstring& bundle : record.bundles) parameters += L" " + QuotedArgument(bundle);
    // Starts as failure, so the removal counts as done only if kPluginHelperDone was reported.
    DWORD code = kPluginHelperFailed;
    // In the branch after this one, PluginPromptAllowed is tested first, so without permission the
    // helper is never started.
    if (!inCommon) {
      PluginCopyKept = PluginKept::kInUse;
      LogLine(L"VST3 plug-in left in " + record.folder + L": a file of it is in use");
    } else if (!PluginPromptAllowed || !ElevatedHelperStart(window, parameters, &code) ||
               code != kPluginHelperDone) {
      PluginCopyKept = PluginKept::kNeedsRights;
      LogLine(L"VST3 plug-in left in " + record.folder +
              (PluginPromptAllowed ? L": its removal was refused" : L": removing it needs a prompt"));
    } else {
      LogLine(L"VST3 plug-in removed from " + record.folder);
    }
  } else if (RecordIsOurs(record, CommonVst3Folder(), PerUserVst3Folder())) {
    LogLine(L"VST3 plug-in removed from " + record.folder);
  }
  // Runs on every path, even when the copy was kept.
  DeleteProductKey();
}
