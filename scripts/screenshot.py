#!/usr/bin/python3
"""Drives the running window on an X display: saves a PNG of each of its pages, then asks it to close.

Usage: screenshot.py <window title> <output folder> [scale]
"""
import struct
import sys
import time
import zlib

from Xlib import X, display, protocol
from Xlib.ext import xtest


def find_window(d, title, timeout=20.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        pending = [d.screen().root]
        while pending:
            w = pending.pop()
            try:
                name = w.get_full_text_property(d.intern_atom("_NET_WM_NAME")) or w.get_wm_name()
                attrs = w.get_attributes()
            except Exception:
                continue
            if name == title and attrs.map_state == X.IsViewable:
                return w
            pending.extend(w.query_tree().children)
        time.sleep(0.2)
    raise SystemExit(f"no window titled {title!r}")


def save_png(d, window, path):
    geo = window.get_geometry()
    image = window.get_image(0, 0, geo.width, geo.height, X.ZPixmap, 0xFFFFFFFF)
    raw = image.data
    rows = []
    for y in range(geo.height):
        row = bytearray(b"\0")
        line = raw[y * geo.width * 4:(y + 1) * geo.width * 4]
        for x in range(geo.width):
            b, g, r = line[x * 4], line[x * 4 + 1], line[x * 4 + 2]
            row += bytes((r, g, b))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", geo.width, geo.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows)))
                  + chunk(b"IEND", b""))


def click(d, window, x, y, scale=1):
    x, y = x * scale, y * scale
    origin = window.translate_coords(d.screen().root, 0, 0)
    xtest.fake_input(d, X.MotionNotify, x=-origin.x + x, y=-origin.y + y)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


def main():
    title, folder = sys.argv[1], sys.argv[2]
    scale = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    suffix = f"@{scale}x" if scale != 1 else ""
    d = display.Display()
    window = find_window(d, title)
    time.sleep(0.8)
    # The middles of the three tabs along the top of the window.
    for page, tab_x in (("split", 22), ("merge", 64), ("replace", 118)):
        click(d, window, tab_x, 9, scale)
        time.sleep(0.6)
        save_png(d, window, f"{folder}/brasvel-{page}{suffix}.png")
        print(f"{folder}/brasvel-{page}{suffix}.png")
    # Close the way a user does: the window manager's close request.
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    d.sync()


if __name__ == "__main__":
    main()
