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
