// What an installation attempt may change, captured so that a test can compare before and after
// exactly: every folder and file below some roots (with each file's bytes) and the values of a
// registry key below HKEY_CURRENT_USER.
#pragma once

#include <map>
#include <string>
#include <vector>

using Snapshot = std::map<std::wstring, std::string>;  // path -> bytes, folders end in "\"

// Missing roots are recorded as missing.
Snapshot TakeSnapshot(const std::vector<std::wstring>& roots, const std::wstring& keyPath);

// The differences, one line each, for a failure message ("" when equal).
std::string SnapshotDifference(const Snapshot& before, const Snapshot& after);
