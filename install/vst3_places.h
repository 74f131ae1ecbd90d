// Where the plug-in can go: the machine's common VST3 folder, which every host scans and which
// only administrators may write, or the user's own VST3 folder, which current hosts scan too.
// Decided once per installation by the rights the process really has.
#pragma once

#include <functional>
#include <string>

// The product's folder inside a VST3 folder; the release carries it under the same name.
constexpr wchar_t kPluginFolderName[] = L"ZV VST";

// The system's common VST3 folder (the common program files folder + "\VST3"); the usual path
// when the system cannot name it.
std::wstring CommonVst3Folder();

// The user's own VST3 folder: the per-user common program files folder + "\VST3", or
// %LOCALAPPDATA% + "\Programs\Common\VST3" where the system does not know that folder.
std::wstring PerUserVst3Folder();

// The product's folder in each of them.
std::wstring CommonPluginFolder();
std::wstring PerUserPluginFolder();

// Whether this process can create files in `folder` (created first, with its parents, when
// missing): tried with a probe file that deletes itself, never guessed.
bool FolderWritable(const std::wstring& folder);

// The question the deployment asks, replaceable by tests (every Wine process is elevated).
extern bool (*CommonFolderWritableQuery)(const std::wstring& folder);

enum class PluginPlace {
  kNone,     // not deployed: the option was cleared, or nothing could be written anywhere
  kCommon,
  kPerUser,
};

// The attempts a deployment can make, in the order they are tried.
struct PluginAttempts {
  std::function<bool()> copyToCommon;   // by this process
  std::function<bool()> elevatedCopy;   // by the elevated step, through the consent prompt
  std::function<bool()> copyToPerUser;  // into the user's own folder
};

// Where the plug-in goes for the option `ticked`, the common folder's writability and whether a
// prompt may be shown: the common folder when this process can write it, else (a prompt allowed)
// through one elevated step, else, or when that is refused or fails, the user's own folder.
// Each attempt is made only when the ones before it did not place the plug-in.
PluginPlace ChoosePluginPlace(bool ticked, bool commonWritable, bool mayPrompt,
                              const PluginAttempts& attempts);
