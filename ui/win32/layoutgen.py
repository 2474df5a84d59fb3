#!/usr/bin/env python3
"""Turns the one layout (resources/Unit1.ui) into the Win32 window's table of controls.

    layoutgen.py <Unit1.ui> <output .inc>

Each row is a control with its parent (the form, a page), its 96-dpi rectangle relative to that parent,
its text, its font and its states. Rows come in the order the Win32 window creates them, which is its tab
order: the layout's <tabstops>, a label just before the control it names (the control's accessibleName
is the label's text without its trailing blanks), a frame just before the first control it surrounds.
Controls inside a group box become children of the page, moved by the box's position, because a Win32
group box passes no notifications on.
"""
import re
import sys
import xml.etree.ElementTree as ET

KINDS = {
    "QWidget": "Page",
    "QTabWidget": "Tab",
    "TImage": "Image",
    "QLabel": "Label",
    "QLineEdit": "Edit",
    "QPushButton": "Button",
    "QGroupBox": "GroupBox",
    "TRadioButton": "RadioButton",
    "TRichEdit": "RichEdit",
    "TSpinEdit": "SpinEdit",
    "QTableWidget": "ListView",
}


def prop(widget, name):
    return widget.find(f"property[@name='{name}']")


def text_of(widget):
    for name in ("text", "title", "plainText"):
        p = prop(widget, name)
        if p is not None and p.find("string") is not None:
            return p.find("string").text or ""
    title = widget.find("attribute[@name='title']/string")
    return title.text or "" if title is not None else ""


def flag(widget, name, default):
    p = prop(widget, name)
    if p is None or p.find("bool") is None:
        return default
    return p.find("bool").text == "true"


def rect_of(widget):
    r = prop(widget, "geometry")
    if r is None:
        return [0, 0, 0, 0]
    r = r.find("rect")
    return [int(r.find(k).text) for k in ("x", "y", "width", "height")]


def font_of(widget):
    """(bold or None, point size or None, family or None), as the layout gives them."""
    f = prop(widget, "font")
    if f is None:
        return None, None, None
    f = f.find("font")
    bold = f.find("bold")
    size = f.find("pointsize")
    family = f.find("family")
    return (None if bold is None else bold.text == "true", None if size is None else int(size.text),
            None if family is None else family.text)


def colour_of(widget):
    sheet = prop(widget, "styleSheet")
    if sheet is None:
        return None
    m = re.search(r"\bcolor:\s*rgb\((\d+),\s*(\d+),\s*(\d+)\)", sheet.find("string").text or "")
    return tuple(int(v) for v in m.groups()) if m else None


def cpp_string(text):
    out = []
    for byte in text.encode("utf-8"):
        if 0x20 <= byte < 0x7F and chr(byte) not in '"\\?':
            out.append(chr(byte))
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def main(source, target):
    ui = ET.parse(source).getroot()
    form = ui.find("widget")
    tab_order = [t.text for t in ui.findall("tabstops/tabstop")]

    rows = []  # dicts, in creation order
    form_font = font_of(form)
    form_row = {"name": form.get("name"), "kind": "Form", "parent": -1, "rect": rect_of(form),
                "text": (prop(form, "windowTitle").find("string").text), "widget": form}
    rows.append(form_row)

    def add(widget, parent_index, offset=(0, 0)):
        rect = rect_of(widget)
        rect[0] += offset[0]
        rect[1] += offset[1]
        row = {"name": widget.get("name"), "kind": KINDS[widget.get("class")], "parent": parent_index,
               "rect": rect, "text": text_of(widget), "widget": widget}
        rows.append(row)
        return row

    tab = form.find("widget[@class='QTabWidget']")
    image = form.find("widget[@class='TImage']")
    pages = tab.findall("widget")
    # The pages lie over the tab control's body as siblings of it, before it in the tab order: the cycle
    # (page, tab strip, page, ...) is the layout's.
    page_rows = []
    for page in pages:
        page_rows.append(add(page, 0))
    add(tab, 0)
    add(image, 0)

    for page, page_row in zip(pages, page_rows):
        page_index = rows.index(page_row)
        controls = []  # (widget, rect relative to the page)
        for child in page.findall("widget"):
            controls.append((child, None))
            if child.get("class") == "QGroupBox":
                x, y = rect_of(child)[:2]
                controls += [(grandchild, (x, y)) for grandchild in child.findall("widget")]
        by_name = {w.get("name"): (w, off) for w, off in controls}
        ordered = [n for n in tab_order if n in by_name]
        ordered += [w.get("name") for w, _ in controls
                    if w.get("name") not in ordered and w.get("class") not in ("QLabel", "QGroupBox")]

        def accessible(name):
            p = prop(by_name[name][0], "accessibleName")
            return p.find("string").text if p is not None else None

        def inside(frame, name):
            fx, fy, fw, fh = rect_of(frame)
            w, off = by_name[name]
            x, y = rect_of(w)[:2]
            if off:
                return off == (fx, fy)
            return fx <= x < fx + fw and fy <= y < fy + fh

        sequence = list(ordered)
        for w, _ in controls:
            cls = w.get("class")
            if cls == "QLabel":
                named = [n for n in sequence if accessible(n) == (text_of(w) or "").rstrip()]
                at = sequence.index(named[0]) if named else 0
                sequence.insert(at, w.get("name"))
            elif cls == "QGroupBox":
                first = [n for n in sequence if n in ordered and inside(w, n)]
                at = sequence.index(first[0]) if first else 0
                sequence.insert(at, w.get("name"))
        for name in sequence:
            w, off = by_name[name]
            add(w, page_index, off or (0, 0))

    tab_stops = set(tab_order)
    lines = ["// Generated from resources/Unit1.ui by ui/win32/layoutgen.py. Do not edit.", ""]
    family = form_font[2] or ""
    lines.append(f"constexpr const char* kLayoutFontFamily = {cpp_string(family)};")
    lines.append(f"constexpr int kLayoutFontPoints = {form_font[1] or 8};")
    lines.append("constexpr LayoutItem kLayout[] = {")
    for row in rows:
        w = row["widget"]
        bold, points, _ = font_of(w)
        colour = colour_of(w)
        access = prop(w, "accessibleName")
        scroll = prop(w, "verticalScrollBarPolicy")
        x, y, width, height = row["rect"]
        fields = [
            cpp_string(row["name"]),
            f"LayoutKind::{row['kind']}",
            str(row["parent"]),
            f"{{{x}, {y}, {width}, {height}}}",
            cpp_string(row["text"] or ""),
            cpp_string(access.find("string").text if access is not None else ""),
            "true" if row["name"] in tab_stops else "false",
            "true" if flag(w, "readOnly", False) else "false",
            "true" if flag(w, "enabled", True) else "false",
            "true" if flag(w, "checked", False) else "false",
            "true" if bold else "false",
            str(points or 0),
            "0x%06X" % ((colour[2] << 16) | (colour[1] << 8) | colour[0]) if colour else "kNoColour",
            "true" if scroll is not None and scroll.find("enum").text.endswith("AlwaysOn") else "false",
        ]
        lines.append("    {" + ", ".join(fields) + "},")
    lines.append("};")
    columns = form.findall(".//widget[@class='QTableWidget']/column")
    lines.append("constexpr const char* kListColumns[] = {")
    for c in columns:
        lines.append(f"    {cpp_string(text_of(c))},")
    lines.append("};")
    # Each control's events, bound to TForm1's handlers by name.
    lines.append("constexpr LayoutConnection kConnections[] = {")
    for c in ui.findall("connections/connection"):
        sender, signal, slot = (c.find(k).text for k in ("sender", "signal", "slot"))
        lines.append(f"    {{{cpp_string(sender)}, {cpp_string(signal)}, {cpp_string(slot)}}},")
    lines.append("};")
    with open(target, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
