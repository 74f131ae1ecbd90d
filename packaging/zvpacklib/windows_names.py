"""How Windows reads a file name: the device names it opens instead of files, and the case folding
it uses to decide that two names are one. The installer applies the same device-name rule to every
relative name it accepts (the C++ side keeps the same table), so a release this tool accepts is
never cut short by the installer."""

# Windows opens a device for any of these, with or without an extension ("nul.txt" is NUL too).
# The superscript digits are ¹ ² ³, which Windows counts as digits of a port name.
DEVICE_NAMES = frozenset(
    {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}
    | {f"{port}{digit}" for port in ("COM", "LPT") for digit in "0123456789\u00b9\u00b2\u00b3"})


def _device_upper(text: str) -> str:
    # The ASCII letters, and the one other character whose capital is a letter of the table: the
    # dotless i. Nothing else can spell a device name.
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else "I" if c == "\u0131" else c
                   for c in text)


def is_device_name(component: str) -> bool:
    """True for one path component that Windows opens as a device: a device name, in any case,
    optionally followed by blanks and by anything from the first dot on."""
    return _device_upper(component.split(".", 1)[0].rstrip(" ")) in DEVICE_NAMES


def windows_upper(name: str) -> str:
    """The name as Windows compares file names: each UTF-16 code unit upper-cased on its own,
    with no expansion ("ß" stays "ß", so "straße" and "strasse" are two names)."""
    out = []
    for c in name:
        upper = c.upper()
        out.append(upper if len(upper) == 1 and ord(c) <= 0xFFFF and ord(upper) <= 0xFFFF else c)
    return "".join(out)
