"""The built programs must start on a bare Windows: they may import system DLLs only, never the
compiler's runtime DLLs."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pe_resources import read_resources  # noqa: E402

SYSTEM_DLLS = {"kernel32", "user32", "gdi32", "advapi32", "shell32", "shlwapi", "ole32", "oleaut32",
               "comctl32", "comdlg32", "d2d1", "dwrite", "windowscodecs", "bcrypt", "winhttp",
               "version", "ntdll", "uxtheme", "dwmapi", "msvcrt", "imm32"}


def imported_dlls(path):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True,
                          check=True).stdout
    return [line.split("DLL Name:", 1)[1].strip() for line in dump.splitlines() if "DLL Name:" in line]


def foreign(dlls):
    names = [dll.lower().removesuffix(".dll") for dll in dlls]
    return [n for n in names if n not in SYSTEM_DLLS and not n.startswith("api-ms-win-crt-")]


@unittest.skipUnless(os.environ.get("ZV_SAMPLE_INSTALLER"), "needs the built sample (ZV_SAMPLE_INSTALLER)")
class ImportTest(unittest.TestCase):
    def test_programs_import_system_dlls_only(self):
        with open(os.environ["ZV_SAMPLE_INSTALLER"], "rb") as handle:
            uninstaller = read_resources(handle.read())[(10, 6)]
        with tempfile.TemporaryDirectory() as folder:
            uninstaller_path = os.path.join(folder, "uninstall.exe")
            with open(uninstaller_path, "wb") as handle:
                handle.write(uninstaller)
            programs = {"installer": os.environ["ZV_SAMPLE_INSTALLER"], "uninstaller": uninstaller_path}
            if os.environ.get("ZV_LIRVOX_EXE"):
                programs["sample program"] = os.environ["ZV_LIRVOX_EXE"]
            for name, path in programs.items():
                with self.subTest(name):
                    dlls = imported_dlls(path)
                    self.assertIn("KERNEL32.dll", [d.upper().replace(".DLL", ".dll") for d in dlls])
                    self.assertEqual(foreign(dlls), [], dlls)

    def test_runtime_dlls_would_be_caught(self):
        self.assertEqual(foreign(["libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
                                  "KERNEL32.dll", "api-ms-win-crt-runtime-l1-1-0.dll"]),
                         ["libstdc++-6", "libgcc_s_seh-1", "libwinpthread-1"])


if __name__ == "__main__":
    unittest.main()
