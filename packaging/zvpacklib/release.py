"""The release folder and the release file list (`files` in [发布]): everything the installer will
check on the user's machine is checked here first, so a bad release is never built."""

import os
import stat

from . import PackError

_WINDOWS_FORBIDDEN = set('<>:"|?*\\')
_DEVICE_NAMES = {"CON", "PRN", "AUX", "NUL"} | {f"{d}{n}" for d in ("COM", "LPT") for n in "123456789"}


def is_safe_relative_path(path: str) -> bool:
    """The installer's rule for a list entry before it builds a path from it."""
    if not path or ":" in path or path[0] in "\\/":
        return False
    components = path.replace("\\", "/").split("/")
    return all(c and c not in (".", "..") for c in components)


def _windows_name_problem(name: str):
    """Why a file or folder name cannot exist on Windows, or None."""
    if any(c in _WINDOWS_FORBIDDEN or ord(c) < 32 for c in name):
        return "holds a character Windows does not allow in names"
    if name.endswith((" ", ".")):
        return "ends in a blank or a dot, which Windows drops"
    if name.split(".")[0].upper().rstrip(" ") in _DEVICE_NAMES:
        return "is a reserved device name on Windows"
    return None


def scan_release(root: str):
    """The release folder's regular files and folders, as "/"-joined paths relative to it.

    Links and special files are refused: the archive would hold the link, not what the user
    should get. So are names that cannot exist on Windows, or that differ only in case."""
    if not os.path.isdir(root):
        raise PackError(f"release folder not found: {root}")
    files, folders = [], []
    for current, dirnames, filenames in os.walk(root):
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
            if stat.S_ISDIR(info.st_mode):
                folders.append(rel)
            elif stat.S_ISREG(info.st_mode):
                files.append(rel)
            else:
                raise PackError(f"release folder holds something that is not a file or folder: {rel}")
        dirnames.sort()

    seen = {}
    for rel in files + folders:
        other = seen.setdefault(rel.casefold(), rel)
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
    folded = {f.casefold(): f for f in files}
    entries = release_entries(files_value)
    seen = set()
    for position, entry in enumerate(entries, 1):
        if not entry:
            raise PackError(f"release list (files in [发布]) has an empty entry at position {position}: "
                            "an empty list, or a doubled or trailing comma")
        if not is_safe_relative_path(entry):
            raise PackError(f'release list entry "{entry}" is not a safe relative path '
                            '(no drive, no leading or doubled separator, no "." or ".." part)')
        path = entry.replace("\\", "/")
        if path in folder_set:
            raise PackError(f'release list entry "{entry}" is a folder in the release folder, not a file')
        if path not in file_set:
            hint = f' (the release folder has "{folded[path.casefold()]}"; match the case)' \
                if path.casefold() in folded else ""
            raise PackError(f'release list entry "{entry}" is missing from the release folder{hint}')
        if path in seen:
            raise PackError(f'release list entry "{entry}" is listed twice')
        seen.add(path)

    if len(entries) != len(files):
        unlisted = [f for f in files if f not in seen]
        shown = ", ".join(unlisted[:10]) + (", ..." if len(unlisted) > 10 else "")
        raise PackError(f"release list has {len(entries)} entries but the release folder holds "
                        f"{len(files)} files; not listed: {shown}")

    main = main_exe.replace("\\", "/").casefold()
    if main not in {p.replace("\\", "/").casefold() for p in entries}:
        raise PackError(f'main_exe "{main_exe}" of [发布] is not in the release list')
    return entries
