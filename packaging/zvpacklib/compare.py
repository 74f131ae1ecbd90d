"""Compares two installers part by part with their Authenticode signatures taken away, the
embedded uninstaller's too: a shipped, signed installer against a rebuild from the same inputs.
Signatures carry a signing time, so signed builds differ in them and only in them."""

import struct

from . import PackError
from .pe_payload import RT_RCDATA, _Image, read_resource_tree

UNINSTALLER_ID = 6
_SIZE_FIELDS = (8, 56, 64)  # SizeOfInitializedData, SizeOfImage, CheckSum
_MOVABLE = (2, 4, 5)  # resource, security and relocation directories


def image_parts(data: bytes, label: str):
    """{part name: bytes} of a PE image, signature removed; the embedded uninstaller's parts
    appear under its own names."""
    try:
        image = _Image(data)
    except (PackError, struct.error):
        raise PackError(f"{label} is not a 64-bit Windows executable") from None
    security, _ = image.directory(data, 4)
    if security:
        data = data[:security]
    header = bytearray(data[:image.headers_size])
    for field in _SIZE_FIELDS:
        struct.pack_into("<I", header, image.optional + field, 0)
    for entry in _MOVABLE:
        struct.pack_into("<II", header, image.directories + 8 * entry, 0, 0)
    parts = {}
    for index, (name, vsize, va, raw, pointer) in enumerate(image.sections):
        text = name.decode("latin-1")
        if name in (b".rsrc", b".reloc"):  # they grow and move with the resources
            struct.pack_into("<IIII", header, image.table + 40 * index + 8, 0, 0, 0, 0)
        if name == b".rsrc":
            tree = read_resource_tree(data[pointer:pointer + raw], va)
            for (kind, ident, language), (blob, code_page) in sorted(tree.items(), key=str):
                where = f"resource {kind}/{ident}/{language}"
                if (kind, ident) == (RT_RCDATA, UNINSTALLER_ID):
                    for part, value in image_parts(blob, f"{label}'s uninstaller").items():
                        parts[f"uninstaller {part}"] = value
                else:
                    parts[where] = struct.pack("<I", code_page) + blob
        else:
            parts[f"section {text}"] = data[pointer:pointer + raw]
    parts["headers"] = bytes(header)
    return parts


def compare_files(first: str, second: str):
    """The names of the parts in which the two installers differ; empty when they are the same
    build."""
    parts = []
    for path in (first, second):
        try:
            with open(path, "rb") as handle:
                parts.append(image_parts(handle.read(), path))
        except OSError as error:
            raise PackError(f"cannot read {path}: {error.strerror}") from None
        except (struct.error, ValueError, IndexError):
            raise PackError(f"{path} is not an installer whose parts can be read") from None
    a, b = parts
    return sorted(name for name in set(a) | set(b) if a.get(name) != b.get(name))
