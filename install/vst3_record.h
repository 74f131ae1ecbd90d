// Where the plug-in went, kept in the product's own key (HKCU\Software\<publisher>\<name>), so
// that the uninstaller removes exactly that copy and an upgrade finds the copy it replaces.
#pragma once

#include <string>
#include <vector>

// "Software\" + publisher + "\" + product name, from the configuration, below HKEY_CURRENT_USER.
std::wstring ProductKeyPath();

// The deployed copy: the product's folder in a VST3 folder and the bundles copied into it.
struct PluginRecord {
  std::wstring folder;               // e.g. "...\VST3\ZV VST"; empty when nothing is recorded
  std::vector<std::wstring> bundles;  // top-level names copied into it ("Lirvox.vst3", ...)
};

// Writes the record; a failure leaves the copy unrecorded (the uninstaller then leaves it).
void RecordPlugin(const PluginRecord& record);

// The record as written, or an empty one.
PluginRecord RecordedPlugin();

// Whether `record` names one of the two places the installer deploys to (`common` and `perUser`,
// the VST3 folders) and only single-component bundle names: the registry is the user's to edit,
// and the removal of an edited record must never reach anything else.
bool RecordIsOurs(const PluginRecord& record, const std::wstring& common, const std::wstring& perUser);

// Deletes the product's own key with its values.
void DeleteProductKey();
