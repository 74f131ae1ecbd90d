"""The version resource the packaging tool writes, compiled by the toolchain's own windres and
read back: the fixed versions, the string table and the language for configurations at the
edges."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "packaging"))
sys.path.insert(0, HERE)

from pe_resources import read_res_file, read_version_info  # noqa: E402
from zvpacklib import config_text, version_info  # noqa: E402

RCDATA, VERSION = 10, 16


class NumericVersionTest(unittest.TestCase):
    def test_cases(self):
        cases = [("5.51", (5, 51, 0, 0)), ("01.002", (1, 2, 0, 0)), ("7", (7, 0, 0, 0)),
                 ("1.2.3.4", (1, 2, 3, 4)), ("65535.0", (65535, 0, 0, 0)),
                 ("5.51-beta", None), ("1.2.3.4.5", None), ("65536.1", None), ("v5", None),
                 ("5..1", None), ("5.", None), (" 5.1", None), ("٥.١", None), ("１.２", None),
                 ("1.000001", None)]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(version_info.numeric_version(text), expected)


@unittest.skipUnless(os.environ.get("ZV_TOOLCHAIN"), "needs the built project (ZV_TOOLCHAIN)")
class CompiledVersionTest(unittest.TestCase):
    def compile(self, config, role, filename):
        """The .res of a script holding one RCDATA before the version resource, read back."""
        with open(os.environ["ZV_TOOLCHAIN"], encoding="utf-8") as handle:
            windres = json.load(handle)["windres"]
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "data.bin"), "wb") as handle:
                handle.write(b"data")
            script = version_info.version_script(version_info.version_values(
                config_text.resource_text(config), role, filename))
            with open(os.path.join(folder, "one.rc"), "w", encoding="ascii") as handle:
                handle.write('101 RCDATA "data.bin"\n' + script)
            subprocess.run([windres, "--input-format=rc", "--output-format=res", "-i", "one.rc",
                            "-o", "one.res"], cwd=folder, check=True, capture_output=True)
            with open(os.path.join(folder, "one.res"), "rb") as handle:
                return read_res_file(handle.read())

    def test_configurations(self):
        base = {"CompanyName": "沃澜网络", "FileDescription": "Lirvox 安装程序", "FileVersion": "5.51",
                "InternalName": "LirvoxSetup", "OriginalFilename": "LirvoxSetup.exe",
                "ProductName": "Lirvox", "ProductVersion": "5.51"}
        sample = "[基本信息]\nname=Lirvox\nversion=5.51\npublisher=沃澜网络\n"
        cases = [
            ("sample installer", sample, "installer", "LirvoxSetup.exe", (5, 51, 0, 0), {}),
            ("uninstaller", sample, "uninstaller", "uninstall.exe", (5, 51, 0, 0),
             {"FileDescription": "Lirvox 卸载程序", "InternalName": "uninstall",
              "OriginalFilename": "uninstall.exe"}),
            ("text version", sample.replace("5.51", "5.51-beta 2"), "installer", "LirvoxSetup.exe",
             (0, 0, 0, 0), {"FileVersion": "5.51-beta 2", "ProductVersion": "5.51-beta 2"}),
            ("empty publisher", sample.replace("沃澜网络", " "), "installer", "LirvoxSetup.exe",
             (5, 51, 0, 0), {"CompanyName": "沃澜科技公司"}),
            ("empty configuration", "", "installer", "LirvoxSetup.exe", (1, 0, 0, 0),
             {"CompanyName": "沃澜科技公司", "FileVersion": "1.0.0.0", "ProductVersion": "1.0.0.0"}),
            # Quotes, backslashes, escapes of the script language and a character beyond the
            # basic plane must all come through as they are.
            ("awkward name", sample.replace("name=Lirvox", 'name=A"B\\C \\x41 %s 😀'), "installer",
             "LirvoxSetup.exe", (5, 51, 0, 0),
             {"ProductName": 'A"B\\C \\x41 %s 😀', "FileDescription": 'A"B\\C \\x41 %s 😀 安装程序'}),
            ("Chinese file name", sample, "installer", "安装 Lirvox.exe", (5, 51, 0, 0),
             {"InternalName": "安装 Lirvox", "OriginalFilename": "安装 Lirvox.exe"}),
        ]
        for label, config, role, filename, fixed, changed in cases:
            with self.subTest(label):
                resources = self.compile(config, role, filename)
                language, data = resources[(VERSION, 1)]
                self.assertEqual(language, 0x0804)
                # The LANGUAGE statement stands last: what came before keeps its language.
                self.assertNotEqual(resources[(RCDATA, 101)][0], 0x0804)
                file_version, product_version, tables, translations, _ = read_version_info(data)
                self.assertEqual((file_version, product_version), (fixed, fixed))
                self.assertEqual(translations, [(0x0804, 1200)])
                self.assertEqual(tables, {"080404b0": {**base, **changed}})


if __name__ == "__main__":
    unittest.main()
