// The spelling of the installation directory. Paths are otherwise used as written; the accepted
// directory alone is brought into the one form the system reports for it (the uninstaller and the
// running-product test compare texts exactly), and only when that form still names the folder
// the user typed.
#pragma once

#include <string>

// `path` without trailing "\" or "/"; a bare drive root keeps its "\" ("D:\", "D:/" and "D:\\"
// all give "D:\") and a text made only of separators keeps one "\".
std::wstring WithoutTrailingSeparators(const std::wstring& path);

// `dir` + "\" + `name`, without doubling a separator that `dir` already ends with.
std::wstring JoinInstallPath(const std::wstring& dir, const std::wstring& name);

// The directory to install into when the system's full path of `typed` is `full`, or "" when
// `full` would change what the user meant: `typed` is not an absolute path on a drive (relative,
// drive-relative, root-relative, network or device path), it climbs with "..", or `full` is not
// a plain path on the same drive (a device name turns into "\\.\CON") or lost one of its folders.
// Separators, "." folders and the trailing dots and blanks that Windows ignores are spelling.
std::wstring NormalisedInstallDir(const std::wstring& typed, const std::wstring& full);

// GetFullPathNameW of `path`, or "" when it fails.
std::wstring SystemFullPath(const std::wstring& path);

// GetLongPathNameW of `path` (8.3 names spelled out), or "" when it fails, as it does for a path
// that does not exist.
std::wstring SystemLongPath(const std::wstring& path);

// The one spelling of a plain drive path read from outside (a registration, the system's name
// for a module): NormalisedInstallDir of its full path, then its long form where it exists; ""
// when it is no such path (relative, network, "\\?\" or device forms, ".." in it).
std::wstring NormalisedLocation(const std::wstring& path);
