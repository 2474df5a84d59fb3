#!/usr/bin/env python3
"""The Windows resources' pictures, made from the program's PNG files.

    imagegen.py ico <out.ico> <png>...   an icon holding each PNG as it is (Windows reads PNG entries)
    imagegen.py bmp <out.bmp> <png>      a 24-bit bitmap of an 8-bit RGB or RGBA PNG (alpha over black)
    imagegen.py png <out.png> <bmp>      a PNG of a 24-bit bottom-up bitmap (the window's pictures)
"""
import struct
import sys
import zlib


def png_size(data):
    return struct.unpack(">II", data[16:24])


def write_ico(target, sources):
    images = [open(s, "rb").read() for s in sources]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for data in images:
        w, h = png_size(data)
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(target, "wb") as out:
        out.write(header + entries + b"".join(images))


def decode_png(data):
    w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit("only 8-bit RGB or RGBA PNG without interlace")
    channels = 3 if colour == 2 else 4
    idat = b""
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = w * channels
    rows = []
    previous = bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(line)
        previous = line
    return w, h, channels, rows


def write_bmp(target, source):
    w, h, channels, rows = decode_png(open(source, "rb").read())
    padded = (w * 3 + 3) & ~3
    pixels = b""
    for line in reversed(rows):
        out = bytearray()
        for x in range(w):
            r, g, b = line[x * channels:x * channels + 3]
            if channels == 4:
                alpha = line[x * channels + 3]
                r, g, b = (r * alpha // 255, g * alpha // 255, b * alpha // 255)
            out += bytes((b, g, r))
        pixels += bytes(out) + b"\0" * (padded - len(out))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(target, "wb") as out:
        out.write(header + info + pixels)


def write_png(target, source):
    data = open(source, "rb").read()
    offset = struct.unpack("<I", data[10:14])[0]
    w, h = struct.unpack("<ii", data[18:26])
    padded = (w * 3 + 3) & ~3
    raw = b""
    for y in range(h - 1, -1, -1):
        line = data[offset + y * padded:offset + y * padded + w * 3]
        rgb = bytearray(line)
        rgb[0::3], rgb[2::3] = line[2::3], line[0::3]
        raw += b"\0" + bytes(rgb)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(target, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if sys.argv[1] == "ico":
        write_ico(sys.argv[2], sys.argv[3:])
    elif sys.argv[1] == "png":
        write_png(sys.argv[2], sys.argv[3])
    else:
        write_bmp(sys.argv[2], sys.argv[3])
