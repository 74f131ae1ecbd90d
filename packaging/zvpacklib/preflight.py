"""Checks that run before the long work: what the installer would reject or show broken on the
user's machine, and whether the output can be written at all."""

import os

from . import PackError, config_text
from .payload import is_pe_image

# The installer refuses a directory when it plus "\" plus the longest entry reaches MAX_PATH, or
# plus the deepest folder reaches what SHCreateDirectoryExW takes (both with the final zero).
PATH_LIMIT, FOLDER_LIMIT = 260, 248
DEFAULT_INSTALL_ROOT, DEFAULT_INSTALL_FOLDER = "D:\\沃澜网络", "Lirvox"


def units(text: str) -> int:
    """Length in UTF-16 code units, as the installer counts."""
    return len(text.encode("utf-16-le", "surrogatepass")) // 2


def default_install_dir(config: str) -> str:
    """The directory the installer offers first, composed as the window composes it."""
    root = config_text.config_lookup(config, "基本信息", "install_root", DEFAULT_INSTALL_ROOT)
    if root.endswith("\\"):
        root = root[:-1]
    if units(root) < 2:
        root = DEFAULT_INSTALL_ROOT
    return root + "\\" + config_text.config_lookup(config, "基本信息", "install_dir",
                                                    DEFAULT_INSTALL_FOLDER)


def check_path_lengths(entries, config: str):
    """Refuses a release whose longest entry or deepest folder the installer would refuse under
    its own default directory ("安装路径过长" on every machine)."""
    directory = default_install_dir(config)
    base = units(directory) + 1
    longest = max(entries, key=units, default="")
    if base + units(longest) >= PATH_LIMIT:
        raise PackError(f'release entry "{longest}" is {units(longest)} characters long: under the '
                        f'default installation directory {directory} the path has {base + units(longest)} '
                        f"characters, and the installer needs fewer than {PATH_LIMIT}; shorten the "
                        "entry or install_dir/install_root in [基本信息]")
    folders = [e[:max(e.rfind("\\"), e.rfind("/"))] for e in entries if "\\" in e or "/" in e]
    deepest = max(folders, key=units, default="")
    if deepest and base + units(deepest) >= FOLDER_LIMIT:
        raise PackError(f'release folder "{deepest}" is {units(deepest)} characters long: under the '
                        f"default installation directory {directory} it has {base + units(deepest)} "
                        f"characters, and the installer creates folders of fewer than {FOLDER_LIMIT}; "
                        "shorten its path or install_dir/install_root in [基本信息]")


def executable_images(root: str, files):
    """The release files that are Windows executable images (they pack better through BCJ2).
    Reading the start of every file here also finds an unreadable one before the long work."""
    images = []
    for rel in files:
        try:
            if is_pe_image(os.path.join(root, *rel.split("/"))):
                images.append(rel)
        except OSError as error:
            raise PackError(f"cannot read the release file {rel}: {error.strerror}") from None
    return images


def check_main_exe(main_exe: str, entries, images):
    """The program the shortcuts and the finish page start must be one Windows can run."""
    wanted = main_exe.replace("\\", "/").upper()
    for entry in entries:
        path = entry.replace("\\", "/")
        if path.upper() == wanted and path not in images:
            raise PackError(f'main_exe "{main_exe}" of [发布] is not a Windows program (no PE '
                            "signature); put the built program into the release folder")


def check_output(path: str):
    """Proves the output can be written, by making and removing its partial file. Returns the
    folders made for it, so a later failure can take them away again."""
    output = os.path.abspath(path)
    if os.path.isdir(output):
        raise PackError(f"cannot write the installer to {output}: it is a folder")
    made, folder = [], os.path.dirname(output)
    while not os.path.isdir(folder):
        made.append(folder)
        folder = os.path.dirname(folder)
    partial = output + ".partial"
    try:
        os.makedirs(os.path.dirname(output), exist_ok=True)
        with open(partial, "wb"):
            pass
        os.remove(partial)
    except OSError as error:
        remove_folders(made)
        raise PackError(f"cannot write the installer to {output}: {error.strerror}") from None
    return made


def remove_folders(folders):
    """Takes away folders made for the output, deepest first, where they are still empty."""
    for folder in folders:
        try:
            os.rmdir(folder)
        except OSError:
            pass
