"""The parts of Authenticode signing that read or write the executable, a piece at a time: the
image digest, the small content osslsigncode signs in the image's place (the form its
`extract-data` writes), and the signature appended to a copy of the image. osslsigncode's own
`sign` and `attach-signature` hold the whole file in memory."""

import hashlib
import struct

from . import PackError
from .pe_payload import _CHUNK, _SECURITY, _Image, pe_checksum

_CHECKSUM = 64  # offset of CheckSum in the optional header
_WIN_CERT_REVISION_2_0, _WIN_CERT_TYPE_PKCS_SIGNED_DATA = 0x0200, 0x0002

# Object identifiers, DER-encoded with their tag.
_SIGNED_DATA = bytes.fromhex("06092a864886f70d010702")
_SPC_INDIRECT_DATA = bytes.fromhex("060a2b060104018237020104")
_SPC_PE_IMAGE_DATA = bytes.fromhex("060a2b06010401823702010f")
_SHA256 = bytes.fromhex("0609608648016503040201")


def _der(tag, *parts):
    body = b"".join(parts)
    if len(body) < 0x80:
        return bytes([tag, len(body)]) + body
    size = len(body).to_bytes((len(body).bit_length() + 7) // 8, "big")
    return bytes([tag, 0x80 | len(size)]) + size + body


def read_headers(handle):
    """(the parsed headers, their bytes) of the PE32+ image open in `handle`."""
    handle.seek(0)
    head = handle.read(1 << 16)
    try:
        image = _Image(head)
        if image.headers_size > len(head) or image.table + 40 * image.count > image.headers_size:
            raise PackError("the executable's headers are damaged")
    except struct.error:
        raise PackError("the executable's headers are damaged") from None
    return image, head[:image.headers_size]


def _file_length(handle):
    handle.seek(0, 2)
    return handle.tell()


def _padding(length):
    # The certificate table starts on an 8-byte boundary; the zeros before it are hashed.
    return bytes(-length % 8)


def image_digest(handle):
    """The SHA-256 Authenticode digest of the unsigned image open in `handle`: the headers without
    the checksum and the certificate-table entry, the sections in file order, then whatever
    follows them, padded to 8 bytes as the signed file will be."""
    image, header = read_headers(handle)
    if image.directory(header, _SECURITY) != (0, 0):
        raise PackError("the executable is signed already")
    length = _file_length(handle)
    checksum, security = image.optional + _CHECKSUM, image.directories + 8 * _SECURITY
    digest = hashlib.sha256()
    digest.update(header[:checksum])
    digest.update(header[checksum + 4:security])
    digest.update(header[security + 8:])
    hashed = image.headers_size
    for _, _, _, raw, pointer in sorted(image.sections, key=lambda section: section[4]):
        if not raw:
            continue
        if pointer + raw > length:
            raise PackError("the executable is shorter than its sections")
        _hash_range(handle, pointer, raw, digest)
        hashed += raw
    if length > hashed:
        _hash_range(handle, hashed, length - hashed, digest)
    digest.update(_padding(length))
    return digest.digest()


def _hash_range(handle, start, size, digest):
    handle.seek(start)
    while size:
        block = handle.read(min(size, _CHUNK))
        if not block:
            raise PackError("the executable is shorter than its sections")
        digest.update(block)
        size -= len(block)


def indirect_data(digest: bytes) -> bytes:
    """A PKCS#7 SignedData without signers whose content is the SpcIndirectDataContent naming the
    SHA-256 image digest `digest`: what osslsigncode signs in the image's place."""
    obsolete = _der(0xA0, _der(0xA2, _der(0x80, "<<<Obsolete>>>".encode("utf-16-be"))))
    image_data = _der(0x30, _SPC_PE_IMAGE_DATA, _der(0x30, bytes.fromhex("03020780"), obsolete))
    digest_info = _der(0x30, _der(0x30, _SHA256, bytes.fromhex("0500")), _der(0x04, digest))
    content = _der(0x30, _SPC_INDIRECT_DATA, _der(0xA0, _der(0x30, image_data, digest_info)))
    signed = _der(0x30, bytes.fromhex("020101"), bytes.fromhex("3100"), content, bytes.fromhex("3100"))
    return _der(0x30, _SIGNED_DATA, _der(0xA0, signed))


def attach(source: str, signature: bytes, target: str):
    """Writes `source` with the DER PKCS#7 `signature` appended as its certificate table to
    `target`, the table's directory entry and the checksum set."""
    table = signature + _padding(len(signature))
    entry = struct.pack("<IHH", 8 + len(table), _WIN_CERT_REVISION_2_0,
                        _WIN_CERT_TYPE_PKCS_SIGNED_DATA) + table
    with open(source, "rb") as handle, open(target, "w+b") as out:
        image, header = read_headers(handle)
        length = _file_length(handle)
        header = bytearray(header)
        at = length + len(_padding(length))
        struct.pack_into("<II", header, image.directories + 8 * _SECURITY, at, len(entry))
        struct.pack_into("<I", header, image.optional + _CHECKSUM, 0)
        out.write(header)
        handle.seek(len(header))
        for block in iter(lambda: handle.read(_CHUNK), b""):
            out.write(block)
        out.write(_padding(length) + entry)
        checksum = pe_checksum(out, out.tell())
        out.seek(image.optional + _CHECKSUM)
        out.write(struct.pack("<I", checksum))
