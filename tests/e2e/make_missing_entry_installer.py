#!/usr/bin/python3
"""Builds an installer whose release list names one file that its payload lacks.

zvpack refuses such a release, so this runs zvpack's own packing steps with its release check
told about the extra entry: the check still runs in full on every other entry, and the extra one,
appended last, is the only thing let through. The installer then fails its manifest check on the
user's machine exactly as a release packed from an incomplete folder would.

Usage: make_missing_entry_installer.py --missing-entry ENTRY --altered-config FILE --config FILE
       [every other zvpack argument]
"""

import argparse
import importlib.machinery
import importlib.util
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
ZVPACK = os.path.join(REPO_ROOT, "packaging", "zvpack")


def load_zvpack():
    loader = importlib.machinery.SourceFileLoader("zvpack", ZVPACK)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("zvpack", loader))
    loader.exec_module(module)  # puts packaging/ on sys.path, so zvpacklib below is the same one
    return module


def with_extra_entry(config: str, extra: str, config_text) -> str:
    """The configuration with `extra` appended to `files` in [发布]."""
    files = config_text.config_lookup(config_text.resource_text(config), "发布", "files", "")
    lines = config.replace("\r\n", "\n").split("\n")
    section, hits = None, []
    for number, line in enumerate(lines):
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            section = stripped[1:-1]
        elif section == "发布" and line.startswith("files=") and line[len("files="):].strip(" \t\r") == files:
            hits.append(number)
    if len(hits) != 1:
        raise SystemExit(f"expected one files= line in [发布], found {len(hits)}")
    lines[hits[0]] = "files=" + files + "," + extra
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--missing-entry", required=True)
    parser.add_argument("--altered-config", required=True)
    parser.add_argument("--config", required=True)
    ours, zvpack_args = parser.parse_known_args(argv)

    zvpack = load_zvpack()
    from zvpacklib import config_text, release

    with open(ours.config, "rb") as handle:
        config = config_text.decode_config(handle.read())
    os.makedirs(os.path.dirname(os.path.abspath(ours.altered_config)), exist_ok=True)
    with open(ours.altered_config, "w", encoding="utf-8") as handle:
        handle.write(with_extra_entry(config, ours.missing_entry, config_text))

    real_check = release.check_release_list

    def check_all_but_missing_entry(files_value, files, folders, main_exe):
        entries = release.release_entries(files_value)
        if entries[-1] != ours.missing_entry or ours.missing_entry.replace("\\", "/") in files:
            raise SystemExit(f"the release list does not end in the missing entry {ours.missing_entry}")
        return real_check(",".join(entries[:-1]), files, folders, main_exe) + [entries[-1]]

    release.check_release_list = check_all_but_missing_entry
    return zvpack.main([*zvpack_args, "--config", ours.altered_config])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
