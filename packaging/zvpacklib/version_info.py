"""The version resource of both executables: what Explorer's file properties and any PE resource
reader show, taken from the configuration."""

import re

from . import config_text

DEFAULT_NAME = "Lirvox"
DEFAULT_VERSION = "1.0.0.0"
# The registration's fall-back, so the file properties and the program list name the same maker.
DEFAULT_PUBLISHER = "沃澜科技公司"
LANGUAGE_ID, CODE_PAGE = 0x0804, 1200  # zh-CN, UTF-16LE
UNINSTALLER_FILENAME = "uninstall.exe"
ROLE_DESCRIPTIONS = {"installer": "安装程序", "uninstaller": "卸载程序"}
# [0-9], not \d: int() and \d also take other scripts' digits, which no version number has.
_PART = re.compile(r"[0-9]{1,5}")


def product_name(config: str) -> str:
    return config_text.config_lookup(config, "基本信息", "name", DEFAULT_NAME)


def file_description(config: str, role: str) -> str:
    """"<name> 安装程序" or "<name> 卸载程序"; also the description a signature carries."""
    return f"{product_name(config)} {ROLE_DESCRIPTIONS[role]}"


def numeric_version(text: str):
    """"5.51" -> (5, 51, 0, 0); None when the text is not one to four dot-separated numbers of
    0..65535 (the fixed part then says 0.0.0.0 and the text stays in the string table)."""
    parts = text.split(".")
    if not 1 <= len(parts) <= 4 or not all(_PART.fullmatch(p) and int(p) <= 0xFFFF for p in parts):
        return None
    return tuple(int(p) for p in parts) + (0,) * (4 - len(parts))


def version_values(config: str, role: str, filename: str) -> dict:
    """The string table for `role` "installer" or "uninstaller"; `config` is the resource text
    and `filename` the name the file is shipped under."""
    version = config_text.config_lookup(config, "基本信息", "version", DEFAULT_VERSION)
    publisher = config_text.config_lookup(config, "基本信息", "publisher", DEFAULT_PUBLISHER)
    return {
        "CompanyName": publisher,
        "FileDescription": file_description(config, role),
        "FileVersion": version,
        "InternalName": filename.rsplit(".", 1)[0] if "." in filename else filename,
        "OriginalFilename": filename,
        "ProductName": product_name(config),
        "ProductVersion": version,
    }


def _wide_literal(text: str) -> str:
    # Every UTF-16 code unit as a four-digit escape: the script stays ASCII, so the code page
    # windres assumes for its input never matters, and no quote or backslash of a value can end
    # the literal.
    data = text.encode("utf-16-le", "surrogatepass")
    units = (data[i] | data[i + 1] << 8 for i in range(0, len(data), 2))
    return 'L"' + "".join(f"\\x{unit:04x}" for unit in units) + '"'


def _language_statement() -> str:
    return f"LANGUAGE 0x{LANGUAGE_ID & 0x3FF:02x}, 0x{LANGUAGE_ID >> 10:02x}\n"


def version_script(values: dict) -> str:
    """The VERSIONINFO statement under zh-CN; it must stand last in the script, because its
    LANGUAGE statement holds for everything after it."""
    fixed = numeric_version(values["FileVersion"]) or (0, 0, 0, 0)
    product = numeric_version(values["ProductVersion"]) or (0, 0, 0, 0)
    block = f"{LANGUAGE_ID:04x}{CODE_PAGE:04x}"
    strings = "\n".join(f'      VALUE "{key}", {_wide_literal(value)}' for key, value in values.items())
    return (_language_statement() +
            "1 VERSIONINFO\n"
            f"FILEVERSION {','.join(map(str, fixed))}\n"
            f"PRODUCTVERSION {','.join(map(str, product))}\n"
            "FILEFLAGSMASK 0x3f\n"
            "FILEFLAGS 0x0\n"
            "FILEOS 0x40004\n"  # VOS_NT_WINDOWS32
            "FILETYPE 0x1\n"  # VFT_APP
            "FILESUBTYPE 0x0\n"
            "BEGIN\n"
            '  BLOCK "StringFileInfo"\n'
            "  BEGIN\n"
            f'    BLOCK "{block}"\n'
            "    BEGIN\n"
            f"{strings}\n"
            "    END\n"
            "  END\n"
            '  BLOCK "VarFileInfo"\n'
            "  BEGIN\n"
            f'    VALUE "Translation", 0x{LANGUAGE_ID:04x}, {CODE_PAGE}\n'
            "  END\n"
            "END\n")
