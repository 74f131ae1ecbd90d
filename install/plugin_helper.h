// The one step that may run elevated: this program started again through the consent prompt to
// copy the plug-in into the common VST3 folder, or to remove it from there or put an earlier one
// back, and nothing else.
// It shows no window and exits with a code.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/exit_codes.h"

// Codes of the process's own set: a deployment tool may see any process of this program end.
constexpr int kPluginHelperDone = kExitSuccess;
constexpr int kPluginHelperRefused = kExitBadCommandLine;  // the request names nothing of ours
constexpr int kPluginHelperFailed = kExitFailed;           // the copy or removal was incomplete

enum class PluginHelperAction { kNone, kCopy, kRemove, kRestore };

// What the arguments after the program's name ask: "/vst3copy <installation directory>",
// "/vst3remove <bundle name>..." or "/vst3restore <installation directory> <aside folder name>
// <bundle name>...". `values` gets what follows the verb.
PluginHelperAction PluginHelperActionOf(const std::vector<std::wstring>& args,
                                        std::vector<std::wstring>* values);

// Copies `dir` + "\ZV VST" into the common folder's product folder, when `dir` is the product's
// registered installation directory (the registration is written before this step); the source
// stays for the caller to remove.
int PluginHelperCopy(const std::wstring& dir);

// Removes the named bundles (single names only) from the common folder's product folder, and
// the folder when it is then empty.
int PluginHelperRemove(const std::vector<std::wstring>& bundles);

// Puts the common product folder's named bundles back as an undone attempt found them: each
// replaced whole by its copy in the aside folder `asideName` of `dir`, or removed where that has
// none (the attempt added it). Only for the registered installation directory, a plain aside
// folder name and bundle names.
int PluginHelperRestore(const std::wstring& dir, const std::wstring& asideName,
                        const std::vector<std::wstring>& bundles);

// What the helper does for `args` (the arguments after the program's name): true with
// `exitCode` set when they ask for it.
bool RunPluginHelperWith(const std::vector<std::wstring>& args, int* exitCode);

// Runs the helper when this process's command line asks for it: true with `exitCode` set.
bool RunPluginHelper(int* exitCode);

// Starts this program through the consent prompt with `parameters`, owned by `owner`, waits for
// it and gives its exit code; false when it did not start (also when the user declined) or did
// not end in time. Replaceable by tests.
extern bool (*ElevatedHelperStart)(HWND owner, const std::wstring& parameters, DWORD* exitCode);

// A bundle name, quoted for a command line that CommandLineToArgvW splits back.
std::wstring QuotedArgument(const std::wstring& value);
