"""Reads the resources of a 64-bit PE file: just enough to look inside built installers."""

import struct


def _rva_to_offset(sections, rva):
    for virtual_size, virtual_address, raw_size, raw_pointer in sections:
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            return raw_pointer + rva - virtual_address
    raise ValueError(f"RVA {rva:#x} is in no section")


def read_resources(data: bytes):
    """{(type, name): bytes} with integer ids or strings, first language of each."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    section_count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise ValueError("not a PE32+ file")
    resource_rva, _ = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
    sections = []
    for i in range(section_count):
        header = optional + optional_size + 40 * i
        sections.append(struct.unpack_from("<IIII", data, header + 8))
    if resource_rva == 0:
        return {}
    base = _rva_to_offset(sections, resource_rva)

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            if name & 0x80000000:
                length = struct.unpack_from("<H", data, base + (name & 0x7FFFFFFF))[0]
                start = base + (name & 0x7FFFFFFF) + 2
                name = data[start:start + 2 * length].decode("utf-16-le")
            yield name, target

    resources = {}
    for kind, kind_target in entries(0):
        for name, name_target in entries(kind_target & 0x7FFFFFFF):
            _, leaf = next(entries(name_target & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            start = _rva_to_offset(sections, rva)
            resources[(kind, name)] = data[start:start + size]
    return resources


def read_res_file(data: bytes):
    """{(type, name): (language, bytes)} of a compiled resource file (.res); integer ids only, as
    the packaging tool writes them."""
    resources, offset = {}, 0
    while offset + 32 <= len(data):
        size, header_size = struct.unpack_from("<II", data, offset)
        kind_marker, kind, name_marker, name = struct.unpack_from("<HHHH", data, offset + 8)
        if kind_marker != 0xFFFF or name_marker != 0xFFFF:
            raise ValueError("named resource in a .res file")
        language = struct.unpack_from("<H", data, offset + 16 + 6)[0]
        start = offset + header_size
        if size or kind:  # the file starts with an empty entry that is no resource
            resources[(kind, name)] = (language, data[start:start + size])
        offset = (start + size + 3) & ~3
    return resources


def read_version_info(data: bytes):
    """A VS_VERSIONINFO resource: (file version, product version, {block: {key: text}},
    [(language, code page)], (file OS, file type)); versions as four-number tuples."""
    def node(offset):
        # wLength, wValueLength, wType, then the zero-terminated UTF-16 key, the value and the
        # children, each starting on a 32-bit boundary.
        length, value_length, kind = struct.unpack_from("<HHH", data, offset)
        end = offset + 6
        while data[end:end + 2] != b"\0\0":
            end += 2
        key = data[offset + 6:end].decode("utf-16-le")
        value = (end + 2 + 3) & ~3
        value_bytes = value_length * 2 if kind == 1 else value_length
        children = (value + value_bytes + 3) & ~3
        return key, data[value:value + value_bytes], children, offset + length

    def walk(offset, stop):
        while offset < stop:
            item = node(offset)
            yield item
            offset = (item[3] + 3) & ~3

    key, fixed, children, stop = node(0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise ValueError("not a version resource")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", fixed, 8)
    file_os, file_type = struct.unpack_from("<II", fixed, 32)

    def split(high, low):
        return (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)

    tables, translations = {}, []
    for name, _, inner, end in walk(children, stop):
        for block, value, leaves, block_end in walk(inner, end):
            if name == "StringFileInfo":
                tables[block] = {k: v.decode("utf-16-le", "surrogatepass").rstrip("\0")
                                 for k, v, _, _ in walk(leaves, block_end)}
            elif name == "VarFileInfo" and block == "Translation":
                translations += [struct.unpack_from("<HH", value, i) for i in range(0, len(value), 4)]
    return (split(file_ms, file_ls), split(product_ms, product_ls), tables, translations,
            (file_os, file_type))
