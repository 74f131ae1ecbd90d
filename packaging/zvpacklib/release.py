"""The release folder and the release file list (`files` in [发布]): everything the installer will
check on the user's machine is checked here first, so a bad release is never built."""

import os
import stat

from . import PackError
from .windows_names import is_device_name, windows_upper

_WINDOWS_FORBIDDEN = set('<>:"|?*\\')
# The installer writes its own uninstaller under this name at the top of the installation
# directory; a release file of that name would be overwritten and counted in the registered size.
_UNINSTALLER = "UNINSTALL.EXE"


def is_safe_relative_path(path: str) -> bool:
    """The installer's rule for a list entry before it builds a path from it."""
    if not path or ":" in path or path[0] in "\\/":
        return False
    components = path.replace("\\", "/").split("/")
    return all(c and c not in (".", "..") and not is_device_name(c) for c in components)


def _windows_name_problem(name: str):
    """Why a file or folder name cannot be part of a release, or None."""
    if any(c in _WINDOWS_FORBIDDEN or ord(c) < 32 for c in name):
        return "holds a character Windows does not allow in names"
    if name.endswith((" ", ".")):
        return "ends in a blank or a dot, which Windows drops"
    if is_device_name(name):
        return "is a reserved device name on Windows"
    if "," in name:
        return "holds a comma, which the release list (files in [发布]) cannot hold; rename it"
    return None


def scan_release(root: str):
    """The release folder's regular files and folders, as "/"-joined paths relative to it.

    Links and special files are refused: the archive would hold the link, not what the user
    should get. So are names that cannot exist on Windows, names that differ only in case, the
    installer's own uninstall.exe at the top, and folders that cannot be read (their files would
    be missing from the installer without a word)."""
    if not os.path.isdir(root):
        raise PackError(f"release folder not found: {root}")

    def unreadable(error):
        rel = os.path.relpath(error.filename, root).replace(os.sep, "/")
        raise PackError(f"cannot read the release folder's subfolder {rel}: {error.strerror}")

    files, folders = [], []
    for current, dirnames, filenames in os.walk(root, onerror=unreadable):
        for name in sorted(dirnames + filenames):
            full = os.path.join(current, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            try:
                rel.encode("utf-8")
            except UnicodeEncodeError:
                raise PackError(f"release folder holds a name that is not UTF-8: {rel!r}") from None
            info = os.lstat(full)
            if stat.S_ISLNK(info.st_mode):
                raise PackError(f"release folder holds a symbolic link: {rel} "
                                "(links are not packed; put the real file or folder there)")
            problem = _windows_name_problem(name)
            if problem:
                raise PackError(f"release folder holds a name that {problem}: {rel}")
            if current == root and windows_upper(name) == _UNINSTALLER:
                raise PackError(f"release folder holds {rel} at its top, where the installer writes "
                                "its own uninstaller; rename or move it")
            if stat.S_ISDIR(info.st_mode):
                folders.append(rel)
            elif stat.S_ISREG(info.st_mode):
                files.append(rel)
            else:
                raise PackError(f"release folder holds something that is not a file or folder: {rel}")
        dirnames.sort()

    seen = {}
    for rel in files + folders:
        other = seen.setdefault(windows_upper(rel), rel)
        if other != rel:
            raise PackError(f"release folder holds names that differ only in case, "
                            f"which Windows treats as one: {other} and {rel}")
    return sorted(files), sorted(folders)


def release_entries(files_value: str):
    """The list's entries as the installer reads them: split at ",", blanks and tabs trimmed."""
    return [segment.strip(" \t") for segment in files_value.split(",")]


def check_release_list(files_value: str, files, folders, main_exe: str):
    """Refuses a list that the installer's manifest check would fail on, or one that leaves a
    release file unlisted (the uninstaller would leave it behind). Returns the entries."""
    file_set, folder_set = set(files), set(folders)
    folded = {windows_upper(f): f for f in files}
    entries = release_entries(files_value)
    seen = set()
    for position, entry in enumerate(entries, 1):
        if not entry:
            raise PackError(f"release list (files in [发布]) has an empty entry at position {position}: "
                            "an empty list, or a doubled or trailing comma")
        if not is_safe_relative_path(entry):
            raise PackError(f'release list entry "{entry}" is not a safe relative path '
                            '(no drive, no leading or doubled separator, no "." or ".." part, '
                            'no device name such as CON or NUL.txt)')
        path = entry.replace("\\", "/")
        if path in folder_set:
            raise PackError(f'release list entry "{entry}" is a folder in the release folder, not a file')
        if path not in file_set:
            hint = f' (the release folder has "{folded[windows_upper(path)]}"; match the case)' \
                if windows_upper(path) in folded else ""
            raise PackError(f'release list entry "{entry}" is missing from the release folder{hint}')
        if path in seen:
            raise PackError(f'release list entry "{entry}" is listed twice')
        seen.add(path)

    if len(entries) != len(files):
        unlisted = [f for f in files if f not in seen]
        shown = ", ".join(unlisted[:10]) + (", ..." if len(unlisted) > 10 else "")
        raise PackError(f"release list has {len(entries)} entries but the release folder holds "
                        f"{len(files)} files; not listed: {shown}")

    main = windows_upper(main_exe.replace("\\", "/"))
    if main not in {windows_upper(p.replace("\\", "/")) for p in entries}:
        raise PackError(f'main_exe "{main_exe}" of [发布] is not in the release list')
    return entries
