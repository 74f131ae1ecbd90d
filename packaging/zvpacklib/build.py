"""Linking one executable: the build settings object, the resource object and the project's
libraries, as the toolchain description made by CMake says."""

import json
import os
import re
import subprocess

from . import PackError

_TOOLCHAIN_KEYS = ("cxx", "windres", "source_dir", "entry_objects", "uninstaller_entry_objects",
                   "libraries", "link_options", "release_link_options", "system_libs", "manifest")
_HOST = re.compile(r"[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?")

RT_MANIFEST = 24
ICON_GROUP_ID = 3
CONFIG_ID, WELCOME_ID, SLIDE1_ID, SLIDE2_ID = 101, 102, 103, 104
UNINSTALLER_ID, PAYLOAD_ID = 6, 200


def load_toolchain(path: str) -> dict:
    try:
        with open(path, encoding="utf-8") as handle:
            toolchain = json.load(handle)
    except FileNotFoundError:
        raise PackError(f"toolchain description not found: {path} "
                        "(configure and build the project with CMake first, or pass --toolchain)") from None
    except (OSError, ValueError) as error:
        raise PackError(f"cannot read the toolchain description {path}: {error}") from None
    missing = [k for k in _TOOLCHAIN_KEYS if k not in toolchain]
    if missing:
        raise PackError(f"toolchain description {path} lacks: {', '.join(missing)}")
    needed = (list(toolchain["entry_objects"]) + list(toolchain["uninstaller_entry_objects"]) +
              list(toolchain["libraries"]) + [toolchain["manifest"]])
    absent = [p for p in needed if not os.path.isfile(p)]
    if absent:
        raise PackError("the project is not built yet; missing: " + ", ".join(absent))
    return toolchain


def check_api_host(host: str) -> str:
    """A host name with an optional port, bare (plain HTTP) or after "http://" or "https://";
    or empty (no feedback request). Answers the value the installer is built with."""
    if not host:
        return host
    scheme, separator, rest = host.partition("://")
    if not separator:
        scheme, rest = "", host
    name, colon, port = rest.partition(":")
    if scheme.lower() not in ("", "http", "https") or not _HOST.fullmatch(name) or \
            (colon and not (port.isdigit() and 0 < int(port) < 65536)):
        raise PackError(f"API host must be a host name with an optional :port, bare or after "
                        f"http:// or https:// (no path, quotes, backslashes or blanks): {host!r}")
    return f"{scheme.lower()}://{rest}" if scheme else rest


def settings_source(key: bytes, file_count: int, api_host: str) -> str:
    key_bytes = ", ".join(f"0x{b:02x}" for b in key)
    return ("#include \"app/build_settings.h\"\n"
            f"extern const unsigned char PayloadKey[32] = {{{key_bytes}}};\n"
            f"extern const unsigned ReleaseFileCount = {file_count}u;\n"
            f"extern const wchar_t ApiHost[] = L\"{api_host}\";\n")


def compile_settings(toolchain: dict, source: str, output: str):
    # The source holds the key: it goes in on stdin, and the compiler's diagnostics are not shown
    # because they would quote it.
    command = [toolchain["cxx"], "-std=c++17", "-O2", "-Wall", "-Wextra", "-I", toolchain["source_dir"],
               "-x", "c++", "-c", "-", "-o", output]
    try:
        result = subprocess.run(command, input=source.encode("ascii"), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        raise PackError(f"compiler not found: {command[0]}") from None
    if result.returncode != 0:
        raise PackError("compiling the build settings failed (compiler output withheld because "
                        "it would quote the key); check the toolchain description")


def _tool(command, what, cwd=None):
    try:
        result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    except FileNotFoundError:
        raise PackError(f"{what} failed: {command[0]} not found") from None
    if result.returncode != 0:
        raise PackError(f"{what} failed:\n{result.stdout.decode('utf-8', 'replace').strip()}")


def compile_resources(toolchain: dict, workdir: str, name: str, resources: dict,
                      version_script: str = "") -> str:
    """The resource object of `resources` ({(type, id): file in workdir}); type "RCDATA", "ICON"
    or RT_MANIFEST. File names in the .rc are plain ASCII names inside workdir. `version_script`
    (ASCII resource script text) goes last, so a LANGUAGE statement in it affects only itself."""
    lines = []
    for (kind, number), filename in sorted(resources.items(), key=lambda r: (str(r[0][0]), r[0][1])):
        if not re.fullmatch(r"[A-Za-z0-9_.-]+", filename):
            raise ValueError(filename)
        lines.append(f'{number} {kind} "{filename}"')
    rc_file = os.path.join(workdir, name + ".rc")
    with open(rc_file, "w", encoding="ascii") as handle:
        handle.write("\n".join(lines) + "\n" + version_script)
    res_object = os.path.join(workdir, name + ".res.o")
    _tool([toolchain["windres"], "--input-format=rc", "--output-format=coff", "-i", name + ".rc",
           "-o", res_object], f"windres for the {name}", cwd=workdir)
    return res_object


def build_executable(toolchain: dict, workdir: str, name: str, resources: dict, settings_object: str,
                     output: str, version_script: str = "", uninstaller: bool = False):
    """Links the program with `resources` (as compile_resources takes them). The uninstaller gets
    an entry point of its own, which links only what removing needs."""
    res_object = compile_resources(toolchain, workdir, name, resources, version_script)
    # No time stamp in the image: the same inputs link to the same bytes.
    command = [toolchain["cxx"], "-municode", "-mwindows", "-Wl,--no-insert-timestamp",
               *toolchain["link_options"],
               *toolchain["release_link_options"],
               *toolchain["uninstaller_entry_objects" if uninstaller else "entry_objects"],
               settings_object, res_object, *toolchain["libraries"],
               *("-l" + lib for lib in toolchain["system_libs"]), "-o", output]
    _tool(command, f"linking the {name}")
