#!/usr/bin/env python3
"""Writes the editor's own pictures: window backgrounds, toolbar glyphs, target pictograms and
error marks, as SVG into resources/artwork (beside the template artwork, found by name).

Each picture is drawn on its own pixel grid (viewBox = its size in points), with edges on whole
or half units, so that it stays sharp at 1x and 2x. Glyphs are drawn in slate (#3C4554) and
tinted by the window where it wants another colour. No text, no filters, nothing external.

Usage: python3 tools/artwork/ui_pictures.py [OUTPUT_FOLDER]
"""
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "resources", "artwork")

SLATE = "#3C4554"
BLUE = "#2A6FD0"


def f(v):
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def write(name, title, size, body):
    w, h = size if isinstance(size, tuple) else (size, size)
    text = (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<title>{title}</title>\n{body}\n</svg>\n')
    with open(os.path.join(OUT, name + ".svg"), "w", encoding="utf-8") as out:
        out.write(text)


def rect(x, y, w, h, fill, rx=0, extra=""):
    r = f' rx="{f(rx)}"' if rx else ""
    return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}"{r} fill="{fill}"{extra}/>'


def grid(size, step, color, opacity, width=1):
    """Vertical and horizontal lines every `step` units, drawn as filled rectangles on the grid."""
    out = []
    for i in range(0, size, step):
        out.append(rect(i, 0, width, size, color, extra=f' fill-opacity="{opacity}"'))
        out.append(rect(0, i, size, width, color, extra=f' fill-opacity="{opacity}"'))
    return "".join(out)


# --- Window backgrounds (tiles; the window repeats them from its top-left corner)

write("backgroundGrided-paper", "Grid paper", 40,
      rect(0, 0, 40, 40, "#F7F8FA") + grid(40, 10, "#7F93AD", 0.10) + grid(40, 40, "#5E7694", 0.16))

write("backgroundWhite-paper", "Plain paper", 16, rect(0, 0, 16, 16, "#F6F6F4"))

write("bluePrintPattern", "Blueprint", 96,
      rect(0, 0, 96, 96, "#1D4C86") + grid(96, 12, "#FFFFFF", 0.10) + grid(96, 48, "#FFFFFF", 0.22))

write("backgroundCheckerBoard", "Checkerboard", 16,
      rect(0, 0, 16, 16, "#FFFFFF") + rect(0, 0, 8, 8, "#E3E5E8") + rect(8, 8, 8, 8, "#E3E5E8"))

write("NSTexturedFullScreenBackgroundColor", "Dark texture", 8,
      rect(0, 0, 8, 8, "#2A2D32") + rect(0, 0, 1, 1, "#34383E") + rect(4, 4, 1, 1, "#34383E"))

# --- Toolbar and window glyphs

# Trash can: lid with a handle, a tapered body with two slits (14 x 14).
write("trashIcon", "Delete", 14,
      rect(5, 1, 4, 1.5, SLATE, 0.5) + rect(1.5, 2.5, 11, 1.5, SLATE, 0.75) +
      f'<path d="M3,5H11L10.25,12.25Q10.1,13 9.35,13H4.65Q3.9,13 3.75,12.25Z" fill="{SLATE}"/>' +
      rect(5.25, 6.5, 1, 5, "#FFFFFF", 0.5) + rect(7.75, 6.5, 1, 5, "#FFFFFF", 0.5))

# Preview: an eye (28 x 28).
write("previewIcon", "Preview", 28,
      f'<path d="M2,14Q8,5.5 14,5.5T26,14Q20,22.5 14,22.5T2,14Z" fill="none" stroke="{SLATE}" '
      f'stroke-width="2" stroke-linejoin="round"/>'
      f'<circle cx="14" cy="14" r="5" fill="{SLATE}"/><circle cx="15.75" cy="12.25" r="1.5" '
      f'fill="#FFFFFF"/>')


def gear(cx, cy, outer, inner, hole, teeth):
    import math
    pts = []
    for i in range(teeth * 2):
        a0 = math.pi * 2 * i / (teeth * 2)
        r = outer if i % 2 == 0 else inner
        for da in (-0.22, 0.22):
            a = a0 + da * math.pi / teeth
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = "M" + "L".join(f"{f(x)},{f(y)}" for x, y in pts) + "Z"
    d += (f"M{f(cx + hole)},{f(cy)}A{f(hole)},{f(hole)} 0 1 0 {f(cx - hole)},{f(cy)}"
          f"A{f(hole)},{f(hole)} 0 1 0 {f(cx + hole)},{f(cy)}Z")
    return f'<path d="{d}" fill="{SLATE}" fill-rule="evenodd"/>'


# Options: a gear (16 x 16).
write("actionIcon", "Options", 16, gear(8, 8, 7, 5.25, 2.25, 8))

# Error mark: a red disc with a white exclamation mark (18 x 18).
write("errorMark", "Error", 18,
      '<circle cx="9" cy="9" r="8" fill="#E0443C"/>' + rect(8, 4, 2, 6.5, "#FFFFFF", 1) +
      '<circle cx="9" cy="13" r="1.25" fill="#FFFFFF"/>')

# --- Target pictograms (40 x 40, one colour; the target list tints them)

S = f'fill="none" stroke="{SLATE}" stroke-width="2.5" stroke-linejoin="round" stroke-linecap="round"'

write("pictogramDesktop", "Desktop target", 40,
      f'<rect x="4.25" y="6.25" width="31.5" height="21.5" rx="3" {S}/>'
      f'<path d="M16,28V33M24,28V33M12,34.25H28" {S}/>')

write("pictogramWindows", "Windows target", 40,
      f'<rect x="4.25" y="6.25" width="31.5" height="27.5" rx="3" {S}/>'
      f'<path d="M4.25,13.25H35.75" {S}/>' + rect(9, 17.5, 9.5, 5.5, SLATE, 1) +
      rect(21.5, 17.5, 9.5, 5.5, SLATE, 1) + rect(9, 25, 9.5, 5, SLATE, 1) +
      rect(21.5, 25, 9.5, 5, SLATE, 1))

write("pictogramPhone", "Phone target", 40,
      f'<rect x="11.25" y="3.25" width="17.5" height="33.5" rx="4" {S}/>'
      f'<path d="M17.5,7.5H22.5" {S}/><circle cx="20" cy="31.5" r="1.75" fill="{SLATE}"/>')

write("pictogramFavicon", "Web icon target", 40,
      f'<rect x="4.25" y="7.25" width="31.5" height="25.5" rx="3" {S}/>'
      f'<path d="M4.25,14.25H35.75" {S}/>' + rect(8, 9.5, 3, 3, SLATE, 0.5) +
      rect(13, 10.25, 10, 1.5, SLATE, 0.75) + rect(14, 19, 12, 9, SLATE, 2))

write("pictogramPinnedTab", "Pinned tab target", 40,
      f'<circle cx="20" cy="20" r="15.75" {S}/>'
      f'<path d="M27,13L22.5,22.5L13,27L17.5,17.5Z" fill="{SLATE}"/>'
      f'<circle cx="20" cy="20" r="1.75" fill="#FFFFFF"/>')

if __name__ == "__main__":
    print("wrote the editor's pictures into", OUT)
