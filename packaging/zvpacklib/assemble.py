"""The long work of a build, once everything was checked: the archive, the payload, the two
executables, the signatures, and the installer copied into place."""

import hashlib
import os

from . import PackError, build, config_text, payload, pe_payload, report as reporting, signing
from . import version_info


def write_work_file(work, name, data):
    with open(os.path.join(work, name), "wb") as handle:
        handle.write(data)
    return name


def assemble(args, inputs, work, report):
    common = {("RCDATA", number): write_work_file(work, f"picture{number}.png", data)
              for number, data in inputs.pictures.items()}
    common[("ICON", build.ICON_GROUP_ID)] = write_work_file(work, "icon.ico", inputs.icon)
    common[("RCDATA", build.CONFIG_ID)] = write_work_file(work, "config.bin",
                                                          inputs.config.encode("utf-16-le"))
    with open(inputs.toolchain["manifest"], "rb") as source:
        common[(build.RT_MANIFEST, 1)] = write_work_file(work, "app.manifest", source.read())

    archive = os.path.join(work, "payload.7z")
    with report.step("archiving", f"archiving {len(inputs.files)} files ({inputs.bytes} bytes)"):
        def archiving(done, total):
            report.progress(f"archiving: {reporting.percent(done, total)} % of {total} bytes")
        payload.make_archive(args.sevenzip, args.release, inputs.files, archive, work,
                             images=inputs.images, progress=archiving)
    archive_bytes = os.path.getsize(archive)
    report.detail(f"archive: {archive_bytes} bytes")

    with report.step("encrypting", f"encrypting the payload (key: {inputs.key_source})"):
        iv = inputs.iv or (payload.derived_iv(archive, inputs.key) if args.derived_iv else os.urandom(16))

        def encrypting(done, total):
            report.progress(f"encrypting: {reporting.percent(done, total)} % of {total} bytes")
        with open(archive, "rb") as source, open(os.path.join(work, "payload.bin"), "wb") as target:
            payload.encrypt_stream(source, target, inputs.key, iv, encrypting, archive_bytes)
        os.remove(archive)

    settings = os.path.join(work, "settings.o")
    build.compile_settings(inputs.toolchain, build.settings_source(inputs.key, len(inputs.files),
                                                                   inputs.api_host), settings)
    uninstaller = os.path.join(work, "uninstall.exe")
    with report.step("linking uninstaller", "linking the uninstaller"):
        build.build_executable(inputs.toolchain, work, "uninstaller", common, settings, uninstaller,
                               version_script(inputs.config, "uninstaller",
                                              version_info.UNINSTALLER_FILENAME),
                               uninstaller=True)
    if inputs.identity:
        # Signed before it is embedded: the installer writes these bytes unchanged, so the
        # installed uninstaller carries the signature.
        with report.step("signing uninstaller", "signing the uninstaller"):
            unsigned = os.path.join(work, "uninstall.unsigned.exe")
            os.replace(uninstaller, unsigned)
            sign(inputs.identity, args, inputs.config, "uninstaller", unsigned, uninstaller)

    with report.step("linking installer", "linking the installer"):
        installer = dict(common)
        installer[("RCDATA", build.UNINSTALLER_ID)] = "uninstall.exe"
        linked = os.path.join(work, "setup.linked.exe")
        script = version_script(inputs.config, "installer", os.path.basename(args.output))
        build.build_executable(inputs.toolchain, work, "installer", installer, settings, linked, script)
    with report.step("adding payload", "adding the payload (RCDATA 200)"):
        built = os.path.join(work, "setup.exe")
        pe_payload.add_payload(linked, os.path.join(work, "payload.bin"), built)
        report.detail(f"linked without payload: {os.path.getsize(linked)} bytes")
        os.remove(linked)
        if args.resource_object:
            installer[("RCDATA", build.PAYLOAD_ID)] = "payload.bin"
            resource_object = build.compile_resources(inputs.toolchain, work, "test-resources",
                                                      installer, script)
    if inputs.identity:
        with report.step("signing installer", "signing the installer"):
            signed = os.path.join(work, "setup.signed.exe")
            sign(inputs.identity, args, inputs.config, "installer", built, signed)
            built = signed

    with report.step("writing", f"writing {os.path.abspath(args.output)}"):
        if args.resource_object:
            copy_out(resource_object, args.resource_object)
        output, digest = copy_out(built, args.output)
    ratio = f"{archive_bytes / inputs.bytes:.3f}" if inputs.bytes else "-"
    return [("written", output),
            ("input", f"{len(inputs.files)} files, {inputs.bytes} bytes"),
            ("archive", f"{archive_bytes} bytes, ratio {ratio}"),
            ("installer", f"{os.path.getsize(output)} bytes"),
            ("uninstaller", f"{os.path.getsize(uninstaller)} bytes"),
            ("SHA-256", digest)]


def version_script(config, role, filename):
    return version_info.version_script(version_info.version_values(config, role, filename))


def sign(identity, args, config, role, source, target):
    signing.sign_file(identity, source, target, version_info.file_description(config, role),
                      config_text.config_lookup(config, "基本信息", "website", ""),
                      args.timestamp_url)


def copy_out(built, destination):
    """Copies a finished file into place a piece at a time, never leaving a partial one behind.
    Returns the path and the SHA-256 of what was written."""
    output = os.path.abspath(destination)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    partial, digest = output + ".partial", hashlib.sha256()
    try:
        with open(built, "rb") as source, open(partial, "wb") as target:
            for block in iter(lambda: source.read(payload.CHUNK), b""):
                digest.update(block)
                target.write(block)
        os.chmod(partial, 0o755)
        os.replace(partial, output)
    except OSError as error:
        if os.path.exists(partial):
            os.remove(partial)
        raise PackError(f"cannot write {output}: {error.strerror}") from None
    return output, digest.hexdigest()
