"""Adds the payload to a linked installer as RCDATA 200 without holding it in memory: the resource
section is written anew (its small resources copied, the payload streamed in after them), the
relocation section that follows it moves up, and the headers and the checksum are fixed. The
payload never passes through windres or the linker, which would each hold all of it."""

import struct

from . import PackError

RT_RCDATA = 10
_RESOURCE, _SECURITY, _RELOCATION = 2, 4, 5  # data directory entries
_CHUNK = 1 << 20


def _align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


class _Image:
    """The headers of a PE32+ image and where its fields are."""

    def __init__(self, head: bytes):
        if head[:2] != b"MZ":
            raise PackError("the linked installer is not a PE image")
        self.pe = struct.unpack_from("<I", head, 0x3C)[0]
        if head[self.pe:self.pe + 4] != b"PE\0\0":
            raise PackError("the linked installer is not a PE image")
        self.count, optional_size = struct.unpack_from("<H12xH", head, self.pe + 6)
        self.optional = self.pe + 24
        if struct.unpack_from("<H", head, self.optional)[0] != 0x20B:
            raise PackError("the linked installer is not a 64-bit image")
        self.section_alignment, self.file_alignment = struct.unpack_from("<II", head, self.optional + 32)
        self.headers_size = struct.unpack_from("<I", head, self.optional + 60)[0]
        self.directories = self.optional + 112
        self.table = self.optional + optional_size
        self.sections = []  # [name, virtual size, virtual address, raw size, raw pointer]
        for index in range(self.count):
            name, *fields = struct.unpack_from("<8sIIII", head, self.table + 40 * index)
            self.sections.append([name.rstrip(b"\0"), *fields])

    def directory(self, head, index):
        return struct.unpack_from("<II", head, self.directories + 8 * index)


def read_resource_tree(data: bytes, base_rva: int):
    """{(type, name, language): (bytes, code page)} of a resource section's bytes `data` that
    the image maps at `base_rva`."""
    def entries(offset):
        named, numbered = struct.unpack_from("<HH", data, offset + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, offset + 16 + 8 * i)
            if name & 0x80000000:
                at = name & 0x7FFFFFFF
                length = struct.unpack_from("<H", data, at)[0]
                name = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    tree = {}
    for kind, kind_target in entries(0):
        for name, name_target in entries(kind_target & 0x7FFFFFFF):
            for language, leaf in entries(name_target & 0x7FFFFFFF):
                rva, size, code_page = struct.unpack_from("<III", data, leaf)
                start = rva - base_rva
                tree[(kind, name, language)] = (data[start:start + size], code_page)
    return tree


def _sorted_keys(keys):
    # Named entries first, in the order of their upper-case names, then ids, ascending: the
    # order the loader's binary search expects.
    return sorted(keys, key=lambda k: (0, k.upper(), 0) if isinstance(k, str) else (1, "", k))


def resource_directory(resources, base_rva, payload_size, payload_key):
    """The directory bytes of `resources` ({(type, name, language): (bytes, code page)}), each
    resource's bytes after it and, last, room for `payload_size` bytes under `payload_key`.
    Returns (the bytes up to the payload, the payload's offset in the section)."""
    leaves = dict(resources)
    leaves[payload_key] = (None, 0)
    tree = {}
    for kind, name, language in leaves:
        tree.setdefault(kind, {}).setdefault(name, {})[language] = (kind, name, language)

    tables = [(None, tree)]  # breadth first: (key, {child: subtree or leaf key})
    at = 0
    while at < len(tables):
        level = tables[at][1]
        for child in _sorted_keys(level):
            if isinstance(level[child], dict):
                tables.append((child, level[child]))
        at += 1
    table_offsets, offset = [], 0
    for _, level in tables:
        table_offsets.append(offset)
        offset += 16 + 8 * len(level)
    leaf_offsets = {}
    for _, level in tables:
        for child in _sorted_keys(level):
            if not isinstance(level[child], dict):
                leaf_offsets[level[child]] = offset
                offset += 16
    strings = {}
    for _, level in tables:
        for child in level:
            if isinstance(child, str) and child not in strings:
                strings[child] = offset
                offset += 2 + 2 * len(child)
    data_offsets = {}
    for key, (blob, _) in leaves.items():
        if blob is not None:
            offset = _align(offset, 8)
            data_offsets[key] = offset
            offset += len(blob)
    payload_offset = _align(offset, 16)
    data_offsets[payload_key] = payload_offset

    out = bytearray(payload_offset)
    next_table = 1
    for index, (_, level) in enumerate(tables):
        children = _sorted_keys(level)
        named = sum(isinstance(c, str) for c in children)
        struct.pack_into("<IIHHHH", out, table_offsets[index], 0, 0, 0, 0, named, len(children) - named)
        for slot, child in enumerate(children):
            name_field = child if isinstance(child, int) else 0x80000000 | strings[child]
            if isinstance(level[child], dict):
                target = 0x80000000 | table_offsets[next_table]
                next_table += 1
            else:
                target = leaf_offsets[level[child]]
            struct.pack_into("<II", out, table_offsets[index] + 16 + 8 * slot, name_field, target)
    for key, leaf in leaf_offsets.items():
        blob, code_page = leaves[key]
        size = payload_size if blob is None else len(blob)
        struct.pack_into("<IIII", out, leaf, base_rva + data_offsets[key], size, code_page, 0)
        if blob is not None:
            out[data_offsets[key]:data_offsets[key] + size] = blob
    for text, at in strings.items():
        out[at:at + 2 + 2 * len(text)] = struct.pack("<H", len(text)) + text.encode("utf-16-le")
    return bytes(out), payload_offset


def pe_checksum(handle, length):
    """The image checksum of an open file whose checksum field holds zero: the 16-bit one's
    complement sum of the file plus its length."""
    handle.seek(0)
    total, nonzero = 0, False
    for block in iter(lambda: handle.read(_CHUNK), b""):
        # 2**16 is 1 modulo 0xFFFF, so a block read as one little-endian number leaves the
        # remainder of the sum of its 16-bit words (a last odd byte is a word of its own).
        total += int.from_bytes(block, "little") % 0xFFFF
        nonzero = nonzero or block.count(0) != len(block)
    # The end-around carry folds a sum other than zero into 1..0xFFFF.
    total %= 0xFFFF
    return (total or (0xFFFF if nonzero else 0)) + length


def add_payload(linked: str, payload: str, output: str, language=None):
    """Writes `linked` with the file `payload` as RCDATA 200 (in the language of the image's
    other resources) to `output`."""
    with open(linked, "rb") as handle:
        image_bytes = handle.read()
    image = _Image(image_bytes)
    if image.directory(image_bytes, _SECURITY) != (0, 0):
        raise PackError("the linked installer is signed already; the payload goes in before signing")
    names = [s[0] for s in image.sections]
    if b".rsrc" not in names or names[names.index(b".rsrc") + 1:] not in ([], [b".reloc"]):
        raise PackError("the linked installer's sections are not laid out as expected "
                        f"({', '.join(n.decode('latin-1') for n in names)})")
    index = names.index(b".rsrc")
    _, rsrc_vsize, rsrc_va, rsrc_raw, rsrc_pointer = image.sections[index]
    for entry in range(16):
        va, _ = image.directory(image_bytes, entry)
        if entry not in (_RESOURCE, _RELOCATION) and va >= rsrc_va:
            raise PackError(f"the linked installer has data directory {entry} behind its resources")
    resources = read_resource_tree(image_bytes[rsrc_pointer:rsrc_pointer + rsrc_vsize], rsrc_va)
    if language is None:
        language = next((k[2] for k in resources if k[0] == RT_RCDATA), 0)
    with open(payload, "rb") as handle:
        handle.seek(0, 2)
        payload_size = handle.tell()
    head, payload_offset = resource_directory(resources, rsrc_va, payload_size,
                                              (RT_RCDATA, 200, language))
    new_vsize = payload_offset + payload_size
    new_raw = _align(new_vsize, image.file_alignment)
    if rsrc_va + new_vsize + (1 << 20) >= 1 << 32:
        raise PackError(f"the payload ({payload_size} bytes) is too large for one executable image")

    header = bytearray(image_bytes[:image.headers_size])
    struct.pack_into("<II", header, image.table + 40 * index + 8, new_vsize, rsrc_va)
    struct.pack_into("<I", header, image.table + 40 * index + 16, new_raw)
    struct.pack_into("<II", header, image.directories + 8 * _RESOURCE, rsrc_va, new_vsize)
    end_va, end_pointer = rsrc_va + _align(new_vsize, image.section_alignment), rsrc_pointer + new_raw
    tail = b""
    if index + 1 < image.count:  # the relocations move up behind the grown resources
        _, vsize, va, raw, pointer = image.sections[index + 1]
        tail = image_bytes[pointer:pointer + raw]
        struct.pack_into("<II", header, image.table + 40 * (index + 1) + 12, end_va, raw)
        struct.pack_into("<I", header, image.table + 40 * (index + 1) + 20, end_pointer)
        reloc_va, reloc_size = image.directory(image_bytes, _RELOCATION)
        if reloc_size:
            struct.pack_into("<I", header, image.directories + 8 * _RELOCATION, end_va + reloc_va - va)
        end_va += _align(vsize, image.section_alignment)
    initialised = struct.unpack_from("<I", header, image.optional + 8)[0]
    struct.pack_into("<I", header, image.optional + 8, initialised + new_raw - rsrc_raw)
    struct.pack_into("<I", header, image.optional + 56, end_va)  # SizeOfImage
    struct.pack_into("<I", header, image.optional + 64, 0)

    with open(output, "w+b") as target, open(payload, "rb") as source:
        target.write(header)
        target.write(image_bytes[image.headers_size:rsrc_pointer])
        target.write(head)
        for block in iter(lambda: source.read(_CHUNK), b""):
            target.write(block)
        target.write(bytes(new_raw - new_vsize))
        target.write(tail)
        length = target.tell()
        checksum = pe_checksum(target, length)
        target.seek(image.optional + 64)
        target.write(struct.pack("<I", checksum))
