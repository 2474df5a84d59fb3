#!/usr/bin/python3
"""Pictures of the skin on an X display: every page, an open file dialog, a message box and a text box's context
menu, then a close request.

Usage: skin_tour.py <output folder> <scale> <a file to add to the merge list>
"""
import sys
import time

from Xlib import X, display, protocol

from progress_demo import press, type_text
from screenshot import click, find_window, save_png


def right_click(d, window, x, y, scale):
    from Xlib.ext import xtest
    origin = window.translate_coords(d.screen().root, 0, 0)
    xtest.fake_input(d, X.MotionNotify, x=-origin.x + x * scale, y=-origin.y + y * scale)
    xtest.fake_input(d, X.ButtonPress, 3)
    xtest.fake_input(d, X.ButtonRelease, 3)
    d.sync()


def main():
    folder, scale, listed = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    suffix = f"@{scale}x"
    d = display.Display()
    root = d.screen().root
    window = find_window(d, "Brasvel V2.0")
    time.sleep(0.8)

    def shot(name):
        time.sleep(0.6)
        save_png(d, root, f"{folder}/{name}{suffix}.png")
        print(f"{folder}/{name}{suffix}.png", flush=True)

    shot("split-page")
    # The hint box's context menu: most of its entries are disabled in a read-only box.
    right_click(d, window, 250, 85, scale)
    shot("context-menu")
    press(d, "Escape")
    time.sleep(0.5)
    # The open dialog of "...".
    click(d, window, 419, 38, scale)
    time.sleep(1.5)
    shot("open-dialog")
    press(d, "Escape")
    time.sleep(0.5)
    # The merge page with a file in the list, then "合并" in marker mode with empty markers: a notice.
    click(d, window, 64, 9, scale)
    click(d, window, 35, 69, scale)  # 加入
    time.sleep(1.2)
    type_text(d, listed)
    press(d, "Return")
    shot("merge-page")
    # Empty markers: the notice that asks for S.
    click(d, window, 330, 59, scale)
    press(d, "End")
    for _ in range(3):
        press(d, "BackSpace")
    click(d, window, 239, 112, scale)
    shot("message-box")
    press(d, "Return")
    click(d, window, 118, 9, scale)
    shot("replace-page")
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    window.send_event(protocol.event.ClientMessage(window=window, client_type=protocols,
                                                   data=(32, [delete, X.CurrentTime, 0, 0, 0])))
    d.sync()


if __name__ == "__main__":
    main()
