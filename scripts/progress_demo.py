#!/usr/bin/python3
"""Drives the running window through a long split: chooses the file in the open dialog, starts a split by size,
saves pictures of the progress dialog, cancels it with Escape, starts again and closes the window meanwhile.

Usage: progress_demo.py <input file> <output folder>
Prints one line per step; the caller checks the folder and the exit code.
"""
import sys
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

from screenshot import click, find_window, save_png


def press(d, keysym_name, shift=False):
    code = d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    shift_code = d.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
    if shift:
        xtest.fake_input(d, X.KeyPress, shift_code)
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    if shift:
        xtest.fake_input(d, X.KeyRelease, shift_code)
    d.sync()


def type_text(d, text):
    names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore"}
    for c in text:
        press(d, names.get(c, c), shift=c == "_")
        time.sleep(0.01)


def main():
    path, folder = sys.argv[1], sys.argv[2]
    d = display.Display()
    root = d.screen().root
    window = find_window(d, "Brasvel V2.0")
    time.sleep(0.8)
    # The split page's "..." button, then the file name into the open dialog.
    click(d, window, 419, 38)
    time.sleep(1.5)
    type_text(d, path)
    press(d, "Return")
    time.sleep(1.0)
    # 100 MB pieces into the piece size, then 切割.
    click(d, window, 90, 83)
    xtest.fake_input(d, X.KeyPress, d.keysym_to_keycode(XK.string_to_keysym("Control_L")))
    press(d, "a")
    xtest.fake_input(d, X.KeyRelease, d.keysym_to_keycode(XK.string_to_keysym("Control_L")))
    type_text(d, "100000000")
    click(d, window, 388, 107)
    print("split started", flush=True)
    time.sleep(0.7)
    save_png(d, root, f"{folder}/progress-1.png")
    time.sleep(0.4)
    save_png(d, root, f"{folder}/progress-2.png")
    print(f"{folder}/progress-1.png {folder}/progress-2.png", flush=True)
    press(d, "Escape")
    time.sleep(1.5)
    save_png(d, root, f"{folder}/after-cancel.png")
    print("cancelled", flush=True)
    # Again, and close the window while the split runs.
    click(d, window, 388, 107)
    time.sleep(0.7)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    d.sync()
    print("close requested", flush=True)


if __name__ == "__main__":
    main()
