#!/usr/bin/python3
"""Links the sample's uninstaller twice, as the packaging tool does, with the same resources and
settings: once with the installer's entry point (both roles, how uninstall.exe was linked before
it had its own) and once with its own, and prints both sizes and the saving. The installer
embeds the uninstaller, so its overhead shrinks by the same amount.

    python3 bench/uninstaller_size.py [build/packaging/toolchain.json]
"""

import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "packaging"))

from zvpacklib import build, config_text, version_info  # noqa: E402

SAMPLE = os.path.join(ROOT, "examples", "sample")


def main():
    toolchain = build.load_toolchain(sys.argv[1] if len(sys.argv) > 1 else
                                     os.path.join(ROOT, "build", "packaging", "toolchain.json"))
    with open(os.path.join(SAMPLE, "config.txt"), "rb") as handle:
        text = config_text.resource_text(config_text.decode_config(handle.read()))
    with tempfile.TemporaryDirectory(prefix="uninstaller-size-") as work:
        pictures = os.path.join(SAMPLE, "pictures")
        resources = {(build.RT_MANIFEST, 1): "app.manifest", ("RCDATA", build.CONFIG_ID): "config.bin"}
        for (kind, number), name in {("RCDATA", build.WELCOME_ID): "welcome.png",
                                     ("RCDATA", build.SLIDE1_ID): "slide1.png",
                                     ("RCDATA", build.SLIDE2_ID): "slide2.png",
                                     ("ICON", build.ICON_GROUP_ID): "icon.ico"}.items():
            shutil.copyfile(os.path.join(pictures, name), os.path.join(work, name))
            resources[(kind, number)] = name
        with open(os.path.join(work, "config.bin"), "wb") as handle:
            handle.write(text.encode("utf-16-le"))
        with open(toolchain["manifest"], "rb") as source, \
                open(os.path.join(work, "app.manifest"), "wb") as target:
            target.write(source.read())
        settings = os.path.join(work, "settings.o")
        build.compile_settings(toolchain, build.settings_source(bytes(32), 18, ""), settings)
        script = version_info.version_script(
            version_info.version_values(text, "uninstaller", version_info.UNINSTALLER_FILENAME))
        sizes = {}
        for label, own_entry in (("with the installer's entry point", False),
                                 ("with its own entry point", True)):
            output = os.path.join(work, f"uninstall-{own_entry}.exe")
            build.build_executable(toolchain, work, "uninstaller", resources, settings, output,
                                   script, uninstaller=own_entry)
            sizes[label] = os.path.getsize(output)
            print(f"uninstaller {label}: {sizes[label]:,} bytes")
    before, after = sizes.values()
    print(f"saving: {before - after:,} bytes ({(before - after) / before:.1%}), in the uninstaller "
          "and in the installer that embeds it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
