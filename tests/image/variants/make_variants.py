#!/usr/bin/env python3
"""Writes picture files the way common editors do, with PIL (and byte layouts PIL reads but does
not write: top-down rows, 4-bit rows, 16-bit bit fields, a moved pixel-data offset), and
next to each the RGBA that PIL decodes from it: NAME.rgba holds width and height (4 bytes each,
little-endian) and then R, G, B, A per pixel, top row first."""
import io
import struct
import sys
from pathlib import Path

from PIL import Image


def pattern(w, h, mode):
    img = Image.new("RGBA", (w, h))
    for y in range(h):
        for x in range(w):
            img.putpixel((x, y), ((37 * x + 11 * y) % 256, (90 + 13 * x * y) % 256, (200 - 7 * y) % 256,
                                  (255 - 19 * x - 23 * y) % 256))
    if mode == "RGBA":
        return img
    if mode == "P":
        return img.convert("RGB").quantize(colors=13)
    if mode == "PA":
        pal = img.convert("RGB").quantize(colors=6)
        pal.info["transparency"] = bytes([255, 0, 128, 255, 40, 255])
        return pal
    return img.convert(mode)


def bmp_file(width, height, bits, compression, palette, data, top_down=False, gap=0, masks=None):
    info = 40
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    mask_bytes = b"" if masks is None else struct.pack("<3I", *masks[:3])
    offset = 14 + info + len(mask_bytes) + len(table) + gap
    h = -height if top_down else height
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    core = struct.pack("<IiiHHIIiiII", info, width, h, 1, bits, compression, len(data), 2835, 2835, len(palette), 0)
    return header + core + mask_bytes + table + b"\0" * gap + data


PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (9, 99, 199), (250, 128, 64),
           (17, 34, 51), (1, 2, 3), (4, 5, 6), (7, 8, 9), (10, 11, 12), (13, 14, 15), (16, 17, 18),
           (19, 20, 21), (22, 23, 24)]

def write(out, name, data):
    (out / name).write_bytes(data)
    img = Image.open(io.BytesIO(data))
    img.load()
    if img.mode in ("I", "I;16"):
        # 16-bit grey: the high byte of each sample, as 8-bit readers keep it.
        grey = Image.frombytes("L", img.size, bytes(v >> 8 for v in img.getdata()))
        rgba = grey.convert("RGBA")
    else:
        rgba = img.convert("RGBA")
    (out / (name + ".rgba")).write_bytes(struct.pack("<II", *rgba.size) + rgba.tobytes())


def saved(img, fmt, **options):
    buf = io.BytesIO()
    img.save(buf, fmt, **options)
    return buf.getvalue()


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    # PNG as an editor library writes it.
    write(out, "grey.png", saved(pattern(9, 5, "L"), "PNG"))
    write(out, "grey-alpha.png", saved(pattern(9, 5, "LA"), "PNG"))
    write(out, "one-bit.png", saved(pattern(11, 3, "1"), "PNG"))
    write(out, "palette.png", saved(pattern(9, 5, "P"), "PNG"))
    write(out, "palette-alpha.png", saved(pattern(9, 5, "PA"), "PNG"))
    write(out, "rgb.png", saved(pattern(9, 5, "RGB"), "PNG"))
    write(out, "rgba.png", saved(pattern(9, 5, "RGBA"), "PNG"))
    write(out, "grey16.png", saved(pattern(9, 5, "L").convert("I").point(lambda v: v * 257), "PNG"))
    # BMP as an editor library writes it.
    write(out, "one-bit.bmp", saved(pattern(11, 3, "1"), "BMP"))
    write(out, "grey.bmp", saved(pattern(9, 5, "L"), "BMP"))
    write(out, "palette.bmp", saved(pattern(9, 5, "P"), "BMP"))
    write(out, "rgb.bmp", saved(pattern(9, 5, "RGB"), "BMP"))
    write(out, "rgba32.bmp", saved(pattern(9, 5, "RGBA"), "BMP"))
    # BMP layouts PIL reads but does not write.
    rows = b"".join(bytes([(x + y) % 16 for x in range(5)]) + b"\0\0\0" for y in range(3))
    write(out, "top-down.bmp", bmp_file(5, 3, 8, 0, PALETTE, rows, top_down=True))
    write(out, "offset-gap.bmp", bmp_file(5, 3, 8, 0, PALETTE, rows, gap=10))
    nibbles = b"".join(bytes([0x12, 0x34, 0x50, 0]) for _ in range(2))
    write(out, "four-bit.bmp", bmp_file(5, 2, 4, 0, PALETTE, nibbles))
    px565 = b"".join(struct.pack("<H", ((x * 6) << 11) | ((y * 20) << 5) | (x + y * 3)) for y in range(3) for x in range(4))
    write(out, "rgb565.bmp", bmp_file(4, 3, 16, 3, [], px565, masks=(0xF800, 0x07E0, 0x001F, 0)))
    px555 = b"".join(struct.pack("<H", (x << 10) | (y << 5) | 31) + b"" for y in range(2) for x in range(4))
    write(out, "rgb555.bmp", bmp_file(4, 2, 16, 0, [], px555))


if __name__ == "__main__":
    main()
