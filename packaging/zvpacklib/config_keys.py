"""What the configuration really does: the keys a configuration may carry that the installer never
reads, and values given on the command line instead of in the file."""

from . import PackError, config_text

_BUILT_IN = "the installer has its own built in"
# (section, key): what to do instead. The installer looks none of these up.
UNREAD_KEYS = {
    ("基本信息", "description"): "it has no effect",
    ("基本信息", "guid"): "the product GUID is built into the installer",
    ("云端", "api_host"): "use --api-host",
    ("云端", "app_id"): "the application id is built into the installer",
    ("界面", "template"): "it has no effect",
    ("界面", "installer_title"): "it has no effect",
    ("界面", "button_radius"): "it has no effect; corner_radius is read",
    ("界面", "background"): "it has no effect",
    ("界面", "slide1_image"): "use --slide1",
    ("界面", "slide2_image"): "use --slide2",
    ("界面", "icon_setup"): "use --icon",
    ("界面", "icon_app"): "the shortcuts take the icon of main_exe",
    ("界面", "icon_uninst"): "use --icon",
    ("文案", "option3_text"): _BUILT_IN,
    ("文案", "progress_texts"): _BUILT_IN,
    ("快捷方式", "taskbar_name"): "it has no effect",
    ("卸载", "keep_userdata"): _BUILT_IN,
    ("卸载", "remove_dirs"): "the data folders are built into the installer",
    ("卸载", "reason_texts"): "the uninstall reasons are built into the installer",
    ("发布", "files_dir"): "use --release",
    ("发布", "exclude_files"): "the release folder is packaged whole; leave those files out of it",
    ("发布", "only_files"): "the release folder is packaged whole; leave other files out of it",
    ("发布", "compress"): "the archive is always LZMA2 at the highest level",
    ("发布", "output_dir"): "use --output",
}


def unread_key_warnings(config: str):
    """One line for each unread key that holds a value."""
    return [f"[{section}] {key} is not read by the installer; {advice}"
            for (section, key), advice in UNREAD_KEYS.items()
            if config_text.config_lookup(config, section, key, "")]


def parse_setting(text: str):
    """"section.key=value" -> (section, key, value); PackError for anything else."""
    name, equals, value = text.partition("=")
    section, dot, key = name.partition(".")
    value = value.strip(" \t")
    if not (equals and dot and section and key) or any(c in name for c in "[]\r\n \t"):
        raise PackError(f"--set {text!r}: write section.key=value, for example "
                        "--set 基本信息.version=5.52")
    if not value or "\n" in value or "\r" in value:
        raise PackError(f"--set {text!r}: the value must be one line and not empty")
    return section, key, value


def apply_setting(config: str, section: str, key: str, value: str) -> str:
    """The resource text with `key` of [section] answering `value`: the occurrence the installer
    would take is rewritten, else a line is added at the top of the section, else the section
    is added at the end."""
    header = config.find("[" + section + "]")
    if header < 0:
        return config + f"[{section}]\r\n{key}={value}\r\n"
    start = header + len(section) + 2
    following = config.find("\n[", start)
    end = following + 1 if following >= 0 else len(config)
    needle = "\n" + key + "="
    match = config.find(needle, start)
    while 0 <= match < end:
        line_end = config.find("\r\n", match + 1)
        line_end = len(config) if line_end < 0 else line_end
        if config[match + len(needle):line_end].strip(" \t\r"):
            return config[:match + len(needle)] + value + config[line_end:]
        match = config.find(needle, line_end)
    first_line = config.find("\n", start)
    at = len(config) if first_line < 0 else first_line + 1
    return config[:at] + f"{key}={value}\r\n" + config[at:]


def apply_settings(config: str, settings) -> str:
    for text in settings:
        section, key, value = parse_setting(text)
        config = apply_setting(config, section, key, value)
        if config_text.config_lookup(config, section, key, "") != value:
            raise PackError(f"--set {text!r}: the installer would not read that value back")
    return config
