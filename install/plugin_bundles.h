// Copying the plug-in's bundles from the release into a VST3 folder and removing them again:
// top-level entries replaced whole, links never followed.
#pragma once

#include <string>
#include <vector>

// The top-level names of `folder`, links left out; empty when it cannot be read.
std::vector<std::wstring> BundleNames(const std::wstring& folder);

// Copies every file and sub-folder of `source` into `target` (created with its parents first),
// overwriting files of the same name and leaving others; links in `source` are not followed.
// True when everything was copied.
bool CopyFolderTree(const std::wstring& source, const std::wstring& target);

// Copies one top-level entry `from` (a bundle folder or a file, not a link) to `to`, outside the
// journal: for the copies an undo puts back. True when everything was copied.
bool CopyBundleEntry(const std::wstring& from, const std::wstring& to);

// The entry `path` replaced whole by a copy of `copy`: removed first, so nothing of what was
// there stays. True when it went and the copy is complete.
bool ReplaceBundleEntry(const std::wstring& copy, const std::wstring& path);

// Copies the top-level entries of `source` into `target`, over an earlier copy of the same name
// whose files the new one does not have then go (nothing else of `target`); `bundles` gets the
// names copied. False when the copy was incomplete or `source` has nothing.
bool CopyPluginBundles(const std::wstring& source, const std::wstring& target,
                       std::vector<std::wstring>* bundles);

// CopyPluginBundles, then `source` removed only when the copy was complete: otherwise the
// plug-in stays in the release.
bool MovePluginFolder(const std::wstring& source, const std::wstring& target,
                      std::vector<std::wstring>* bundles = nullptr);

// Removes the `bundles` of `folder` (links as links, never entered) and `folder` when it is then
// empty; true when every bundle is gone.
bool RemovePluginBundles(const std::wstring& folder, const std::vector<std::wstring>& bundles);
