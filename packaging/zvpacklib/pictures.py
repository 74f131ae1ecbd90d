"""The pictures and the icon, decoded here the way the installer's decoders will read them, so a
damaged file is refused before the long work instead of leaving an empty page."""

import struct
import zlib

from . import PackError, read_input

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
ICO_SIGNATURE = b"\0\0\1\0"
# The pages draw the pictures in a 200 x 200 box and scale any other size to fit it.
PAGE_PICTURE_SIZE = (200, 200)
_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # colour type -> samples per pixel
_ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2))


def _row_bytes(width, bits_per_pixel):
    return (width * bits_per_pixel + 7) // 8


def _image_bytes(width, height, bits_per_pixel, interlaced):
    """What the decompressed image data must hold: each row with its filter byte."""
    if not interlaced:
        return height * (1 + _row_bytes(width, bits_per_pixel))
    total = 0
    for x0, y0, dx, dy in _ADAM7:
        w, h = (width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy
        if w and h:
            total += h * (1 + _row_bytes(w, bits_per_pixel))
    return total


def png_size(data: bytes):
    """(width, height) of a PNG whose chunks, checksums and image data are whole; ValueError
    with the reason otherwise."""
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("no PNG signature")
    at, header, compressed, ended = len(PNG_SIGNATURE), None, [], False
    while at < len(data) and not ended:
        if at + 12 > len(data):
            raise ValueError("cut off inside a chunk")
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if len(body) != length or at + 12 + length > len(data):
            raise ValueError(f"chunk {kind!r} is cut off")
        if struct.unpack_from(">I", data, at + 8 + length)[0] != zlib.crc32(kind + body):
            raise ValueError(f"chunk {kind.decode('latin-1')} has a wrong checksum")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body) if length == 13 else None
        elif kind == b"IDAT":
            compressed.append(body)
        ended = kind == b"IEND"
        at += 12 + length
    if header is None:
        raise ValueError("no valid IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if not (width and height and colour in _CHANNELS and depth in (1, 2, 4, 8, 16)):
        raise ValueError("unsupported image header")
    if not ended or not compressed:
        raise ValueError("no image data" if not compressed else "no IEND chunk")
    try:
        pixels = zlib.decompress(b"".join(compressed))
    except zlib.error as error:
        raise ValueError(f"image data does not decompress ({error})") from None
    if len(pixels) != _image_bytes(width, height, depth * _CHANNELS[colour], interlace == 1):
        raise ValueError("image data does not fill the picture")
    return width, height


def check_icon(data: bytes):
    """Refuses an icon file whose directory or images do not hold together; ValueError."""
    if len(data) < 6 or not data.startswith(ICO_SIGNATURE):
        raise ValueError("no icon header")
    count = struct.unpack_from("<H", data, 4)[0]
    if count == 0 or 6 + 16 * count > len(data):
        raise ValueError("no images, or a directory longer than the file")
    for index in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * index + 8)
        image = data[offset:offset + size]
        if size == 0 or len(image) != size:
            raise ValueError(f"image {index + 1} lies outside the file")
        if image.startswith(PNG_SIGNATURE):
            png_size(image)
        elif len(image) < 40 or struct.unpack_from("<I", image)[0] != 40:
            raise ValueError(f"image {index + 1} is neither a PNG nor a bitmap")


def check_picture(path: str, what: str, warn):
    """Reads and decodes one picture; `warn` gets a line for a size the pages must scale."""
    data = read_input(path, what)
    try:
        size = png_size(data)
    except ValueError as error:
        raise PackError(f"the {what} {path} is not a PNG picture that decodes ({error}); "
                        "save it again as PNG") from None
    if size != PAGE_PICTURE_SIZE:
        warn(f"the {what} {path} is {size[0]} x {size[1]} pixels; the pages draw "
             f"{PAGE_PICTURE_SIZE[0]} x {PAGE_PICTURE_SIZE[1]} and scale it to fit")
    return data


def check_icon_file(path: str):
    data = read_input(path, "icon")
    try:
        check_icon(data)
    except ValueError as error:
        raise PackError(f"the icon {path} is not an icon file that decodes ({error}); "
                        "save it again as ICO") from None
    return data
