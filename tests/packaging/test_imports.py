"""The built programs must start on a bare Windows: they may import system DLLs only, never the
compiler's runtime DLLs. The installer and the uninstaller import KnownDLLs alone: Windows looks
for any other DLL in the program's own folder first, where a downloaded file could lie."""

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
# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs of Windows 10, and ntdll,
# which every process has before its imports are resolved.
KNOWN_DLLS = {"advapi32", "clbcatq", "combase", "comdlg32", "coml2", "difxapi", "gdi32", "gdiplus",
              "imagehlp", "imm32", "kernel32", "msctf", "msvcrt", "normaliz", "nsi", "ole32",
              "oleaut32", "psapi", "rpcrt4", "sechost", "setupapi", "shcore", "shell32", "shlwapi",
              "user32", "wldap32", "ws2_32", "ntdll"}


def imported_dlls(path):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True,
                          check=True).stdout
    return [line.split("DLL Name:", 1)[1].strip() for line in dump.splitlines() if "DLL Name:" in line]


def foreign(dlls):
    names = [dll.lower().removesuffix(".dll") for dll in dlls]
    return [n for n in names if n not in SYSTEM_DLLS and not n.startswith("api-ms-win-crt-")]


def not_known(dlls):
    return [n for n in (dll.lower().removesuffix(".dll") for dll in dlls) if n not in KNOWN_DLLS]


@unittest.skipUnless(os.environ.get("ZV_SAMPLE_INSTALLER"), "needs the built sample (ZV_SAMPLE_INSTALLER)")
class ImportTest(unittest.TestCase):
    def setUp(self):
        with open(os.environ["ZV_SAMPLE_INSTALLER"], "rb") as handle:
            uninstaller = read_resources(handle.read())[(10, 6)]
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.uninstaller = os.path.join(folder.name, "uninstall.exe")
        with open(self.uninstaller, "wb") as handle:
            handle.write(uninstaller)

    def test_installer_and_uninstaller_import_known_dlls_only(self):
        for name, path in {"installer": os.environ["ZV_SAMPLE_INSTALLER"],
                           "uninstaller": self.uninstaller}.items():
            with self.subTest(name):
                dlls = imported_dlls(path)
                self.assertIn("kernel32", [d.lower().removesuffix(".dll") for d in dlls])
                self.assertEqual(not_known(dlls), [], dlls)

    @unittest.skipUnless(os.environ.get("ZV_LIRVOX_EXE"), "needs the sample program (ZV_LIRVOX_EXE)")
    def test_sample_program_imports_system_dlls_only(self):
        dlls = imported_dlls(os.environ["ZV_LIRVOX_EXE"])
        self.assertIn("kernel32", [d.lower().removesuffix(".dll") for d in dlls])
        self.assertEqual(foreign(dlls), [], dlls)


class ImportRuleTest(unittest.TestCase):
    def test_runtime_dlls_would_be_caught(self):
        self.assertEqual(foreign(["libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
                                  "KERNEL32.dll", "api-ms-win-crt-runtime-l1-1-0.dll"]),
                         ["libstdc++-6", "libgcc_s_seh-1", "libwinpthread-1"])

    def test_dlls_searched_beside_the_program_would_be_caught(self):
        self.assertEqual(not_known(["KERNEL32.dll", "SHELL32.dll", "msvcrt.dll", "IMM32.dll",
                                    "d2d1.dll", "DWrite.dll", "bcrypt.dll", "WINHTTP.dll",
                                    "VERSION.dll", "COMCTL32.dll", "api-ms-win-crt-runtime-l1-1-0.dll"]),
                         ["d2d1", "dwrite", "bcrypt", "winhttp", "version", "comctl32",
                          "api-ms-win-crt-runtime-l1-1-0"])


if __name__ == "__main__":
    unittest.main()
