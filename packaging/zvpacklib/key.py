"""The payload key: 32 printable ASCII characters whose bytes are the AES-256 key. Its text never
goes into a message."""

import os
import secrets
import string

from . import PackError

KEY_LENGTH = 32
_KEY_ALPHABET = string.ascii_letters + string.digits + string.punctuation


def check_key(data: bytes, source: str) -> bytes:
    if len(data) != KEY_LENGTH or any(b < 0x20 or b > 0x7E for b in data):
        raise PackError(f"payload key from {source} must be exactly {KEY_LENGTH} printable "
                        f"ASCII characters (got {len(data)} bytes"
                        f"{'' if all(0x20 <= b <= 0x7E for b in data) else ', not all printable ASCII'})")
    return data


def load_key(key_file, environ=os.environ):
    """The key from --key-file, else from ZV_PAYLOAD_KEY, else a fresh random one.

    Returns (key bytes, where it came from)."""
    if key_file is not None:
        try:
            with open(key_file, "rb") as handle:
                data = handle.read()
        except OSError as error:
            raise PackError(f"cannot read the key file {key_file}: {error.strerror}") from None
        if data.endswith(b"\r\n"):
            data = data[:-2]
        elif data.endswith(b"\n"):
            data = data[:-1]
        return check_key(data, f"key file {key_file}"), "key file"
    if "ZV_PAYLOAD_KEY" in environ:
        value = environ["ZV_PAYLOAD_KEY"]
        return check_key(os.fsencode(value), "ZV_PAYLOAD_KEY"), "ZV_PAYLOAD_KEY"
    key = "".join(secrets.choice(_KEY_ALPHABET) for _ in range(KEY_LENGTH))
    return key.encode("ascii"), "random, for this build only"
