// The string values of a version resource (VS_VERSIONINFO), read without version.dll: the
// product name that Explorer's file properties show for another executable.
#pragma once

#include <string>

// The value of `key` ("ProductName", ...) in the first string table of the version resource
// `block` that holds it; "" when the block is malformed or has none.
std::wstring VersionStringValue(const std::string& block, const std::wstring& key);

// The same for the version resource (id 1) of the executable file at `path`, never run.
std::wstring VersionStringOfFile(const std::wstring& path, const std::wstring& key);
