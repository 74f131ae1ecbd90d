"""The configuration text: reading it in any accepted encoding, the bytes of RCDATA 101, and the
lookup the installer performs on it."""

from . import PackError


def decode_config(data: bytes) -> str:
    """UTF-8 with or without a byte-order mark, or UTF-16 LE/BE with one."""
    try:
        if data.startswith(b"\xef\xbb\xbf"):
            return data[3:].decode("utf-8")
        if data.startswith(b"\xff\xfe"):
            return data[2:].decode("utf-16-le")
        if data.startswith(b"\xfe\xff"):
            return data[2:].decode("utf-16-be")
        return data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise PackError(
            "is neither valid UTF-8 nor UTF-16 with a byte-order mark "
            f"({error.reason} at byte {error.start}); {likely_encoding(data)}") from None


def likely_encoding(data: bytes) -> str:
    """A guess at what a text that is not UTF-8 was saved as, with what to do about it."""
    if data[:2] not in (b"\xff\xfe", b"\xfe\xff") and data.count(0) * 4 >= len(data):
        return "UTF-16 without a byte-order mark? save it as UTF-8"
    try:
        if any("\u4e00" <= c <= "\u9fff" for c in data.decode("gbk")):
            return "GBK? save it as UTF-8"
    except UnicodeDecodeError:
        pass
    return "save it as UTF-8"


def resource_text(text: str) -> str:
    """The text as the installer holds it: byte-order mark first, CR LF line ends, a final line
    end."""
    lines = text.replace("\r\n", "\n").replace("\r", "\n")
    if not lines.endswith("\n"):
        lines += "\n"
    return "\ufeff" + lines.replace("\n", "\r\n")


def resource_bytes(text: str) -> bytes:
    return resource_text(text).encode("utf-16-le")


def _units(text: str) -> str:
    # One character per UTF-16 code unit, so positions count exactly as the installer's do.
    data = text.encode("utf-16-le", "surrogatepass")
    return "".join(chr(data[i] | data[i + 1] << 8) for i in range(0, len(data), 2))


def _from_units(units: str) -> str:
    return units.encode("utf-16-le", "surrogatepass").decode("utf-16-le")


def config_lookup(text: str, section: str, key: str, fallback: str) -> str:
    """The value of `key` in [section], or `fallback` when missing or empty: the installer's
    ConfigLookup step for step."""
    text, section, key = _units(text), _units(section), _units(key)
    if not text:
        return fallback
    header = text.find("[" + section + "]")
    if header < 0:
        return fallback
    start = header + len(section) + 2

    end = len(text)
    if len(text) - start >= 2:
        following = text.find("\n[", start)
        if following >= 0:
            end = following + 1

    needle = "\n" + key + "="
    match = text.find(needle, start)
    while 0 <= match < end:
        value = match + len(needle)
        while value < end and text[value] in " \t":
            value += 1
        line = text.find("\n", value)
        if line < 0 or line > end:
            line = end
        last = max(line, value)
        while last > value and text[last - 1] in " \t\r":
            last -= 1
        if last > value:
            return _from_units(text[value:last])
        match = text.find(needle, line)
    return fallback
