#!/usr/bin/python3
"""Makes DLLs to plant beside a program, one per name: each writes "<its own path>.loaded" when a
process loads it and forwards every named export to "<name>_real.dll", a copy of the prefix's
own DLL put beside it, so that a program that loads the planted one still runs normally."""

import argparse
import os
import re
import shutil
import subprocess
import sys

PLANTED_C = r"""
#include <windows.h>
BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  char path[MAX_PATH + 8];
  DWORD length;
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  length = GetModuleFileNameA(self, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    HANDLE marker;
    lstrcatA(path, ".loaded");
    marker = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  }
  return TRUE;
}
"""


def named_exports(objdump, dll):
    """(ordinal, name) of every export with a name."""
    dump = subprocess.run([objdump, "-p", dll], capture_output=True, text=True, check=True).stdout
    base = re.search(r"Ordinal Base (\d+)", dump)
    table = dump.split("[Ordinal/Name Pointer] Table", 1)
    if not base or len(table) < 2:
        return []
    exports = []
    for line in table[1].splitlines()[1:]:
        entry = re.match(r"\s*\[\s*(\d+)\]\s+(\S+)", line)
        if not entry:
            break
        exports.append((int(base.group(1)) + int(entry.group(1)), entry.group(2)))
    return exports


def plant(name, system32, out, cc, objdump, work):
    real = os.path.join(system32, name + ".dll")
    forward = name + "_real"
    lines = [f"LIBRARY {name}.dll", "EXPORTS"]
    lines += [f"  {export}={forward}.{export} @{ordinal}"
              for ordinal, export in named_exports(objdump, real)]
    definition = os.path.join(work, name + ".def")
    with open(definition, "w", encoding="ascii") as handle:
        handle.write("\n".join(lines) + "\n")
    source = os.path.join(work, "planted.c")
    with open(source, "w", encoding="ascii") as handle:
        handle.write(PLANTED_C)
    subprocess.run([cc, "-shared", "-s", "-o", os.path.join(out, name + ".dll"), source,
                    definition], check=True)
    shutil.copyfile(real, os.path.join(out, forward + ".dll"))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--system32", required=True, help="the prefix's system32 folder")
    parser.add_argument("--out", required=True, help="the folder to plant into")
    parser.add_argument("--work", required=True, help="a folder for the generated sources")
    parser.add_argument("--cc", default="x86_64-w64-mingw32-gcc")
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    parser.add_argument("names", nargs="+", help="DLL names without .dll")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    os.makedirs(args.work, exist_ok=True)
    for name in args.names:
        plant(name, args.system32, args.out, args.cc, args.objdump, args.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
