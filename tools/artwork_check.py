#!/usr/bin/env python3
"""Checks the built-in artwork under resources/artwork/ (standard library only).

Every picture the templates, the editor and the user interface name must exist as
resources/artwork/NAME.svg (names are case-sensitive), parse as XML, be an <svg> element
with viewBox "0 0 1024 1024" (and width/height of 1024 when given), and be self-contained:
every url(#id) and href="#id" resolves inside the file and names one element only (an ID
used twice makes a reference ambiguous), nothing is loaded from outside, and no <text> or
<script> is used (fonts differ between machines; builds must look the same everywhere). The
example logo under resources/examples/ is held to the same rules.

Every fixed artwork the templates draw, and every mask, also has a drawing for 16 and for 32
pixels (resources/artwork/16/NAME.svg, resources/artwork/32/NAME.svg) with a view box and a
size of that many pixels, whose coordinates all lie on the pixel grid (whole or half pixels).

Usage:
  python3 tools/artwork_check.py [--root REPO]   check the tree (default: this script's repo)
  python3 tools/artwork_check.py --self-test     show that broken artwork is caught

Prints one line per failure and a summary "N passed, M failed"; exit status 1 on failure.
"""

import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ET

# Pictures the templates, the placeholder and the user interface look up by name.
REQUIRED = [
    # folders
    "fldr", "ofld", "Win10Folder", "Win10FolderOverlay", "Win10FlatFolder", "Win7Folder",
    "Win7FolderOverlay", "NSImageNameFolder",
    # disks
    "flpy", "hdsk", "rmov", "macUSBStickWhite", "macSDCard", "Win10ExtHDD", "Win10SDCard",
    "Win10USB", "Win10FloppyDisk",
    # documents
    "docu", "macSquareDocument", "win10BlankDoc",
    # masks
    "macOSFolderMask", "macOSDMGMask", "macSquareDocumentMask", "macOSdocMask",
    # other artwork and the pictures of targets, styles and icons
    "plug", "UNFS", "unfs", "APPL", "winLogo", "iOSLogo", "safariIcon", "SidebariMac",
    "iOSIconGrid", "NSImageNameNetwork",
]
EXAMPLES = ["logo"]
# Pictures with drawings made for the pixel grid of small sizes.
SMALL = [
    "fldr", "ofld", "Win10Folder", "Win10FolderOverlay", "Win10FlatFolder", "Win7Folder",
    "Win7FolderOverlay", "flpy", "hdsk", "rmov", "macUSBStickWhite", "macSDCard", "Win10ExtHDD",
    "Win10SDCard", "Win10USB", "Win10FloppyDisk", "docu", "macSquareDocument", "win10BlankDoc",
    "plug", "macOSFolderMask", "macOSDMGMask", "macSquareDocumentMask", "macOSdocMask",
]
SMALL_SIDES = (16, 32)

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"
SIDE = 1024.0
URL_RE = re.compile(r"url\(\s*['\"]?([^)'\"]*)['\"]?\s*\)")
NUMBER_RE = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
# Attributes that place geometry; on a small drawing their numbers lie on the pixel grid.
GRID_ATTRS = ("d", "x", "y", "width", "height", "x1", "y1", "x2", "y2", "cx", "cy", "r", "points")


def numbers(text):
    """The numbers of an attribute such as a viewBox ("0 0 1024 1024" or "0,0,1024,1024")."""
    try:
        return [float(t) for t in re.split(r"[\s,]+", text.strip()) if t]
    except ValueError:
        return None


def length(text):
    """A width/height attribute in user units or px; None when it is something else."""
    m = re.fullmatch(r"\s*([0-9.]+)\s*(px)?\s*", text or "")
    return float(m.group(1)) if m else None


def check_svg(path, side=SIDE):
    """Returns the list of problems of one SVG file (empty when it is fine). A side other than
    1024 is a drawing for that pixel size, whose geometry must lie on the pixel grid."""
    problems = []
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as err:
        return [f"not well-formed XML ({err})"]
    except OSError as err:
        return [f"cannot be read ({err.strerror})"]

    if root.tag != f"{{{SVG_NS}}}svg":
        problems.append(f"root element is {root.tag!r}, not an SVG <svg> element")
    view_box = root.get("viewBox")
    if view_box is None:
        problems.append("has no viewBox")
    elif numbers(view_box) != [0.0, 0.0, side, side]:
        problems.append(f"viewBox is {view_box!r}, not '0 0 {side:g} {side:g}'")
    for attr in ("width", "height"):
        value = root.get(attr)
        if value is not None and length(value) != side:
            problems.append(f"{attr} is {value!r}, not {side:g}")
    if side != SIDE:
        problems.extend(off_grid(root))

    ids = set()
    for el in root.iter():
        if el.get("id") in ids:
            problems.append(f"uses the id {el.get('id')!r} twice")
        elif el.get("id"):
            ids.add(el.get("id"))
    for el in root.iter():
        local = el.tag.rsplit("}", 1)[-1]
        if local in ("text", "tspan", "textPath", "script", "foreignObject"):
            problems.append(f"uses <{local}>")
        for key, value in el.attrib.items():
            refs = []
            if key in ("href", XLINK_HREF):
                refs.append(value)
            refs.extend(URL_RE.findall(value))
            for ref in refs:
                if not ref.startswith("#"):
                    problems.append(f"refers outside the file: {key}={value!r}")
                elif ref[1:] not in ids:
                    problems.append(f"refers to a missing id {ref!r}")
        if local == "style" and el.text and ("@import" in el.text or URL_RE.search(el.text)):
            problems.append("style sheet imports or refers to outside resources")
    return problems


def off_grid(root):
    """Geometry of a small drawing that leaves the grid of whole and half pixels (gradient
    end points may lie anywhere)."""
    for el in root.iter():
        local = el.tag.rsplit("}", 1)[-1]
        if local in ("svg", "linearGradient", "radialGradient", "stop"):
            continue
        for attr in GRID_ATTRS:
            for token in NUMBER_RE.findall(el.get(attr) or ""):
                if float(token) * 2 != round(float(token) * 2):
                    return [f"<{local}> {attr} leaves the pixel grid at {token}"]
    return []


def check_tree(root):
    """Checks every required picture under root; returns (passed, failures)."""
    failures = []
    passed = 0
    folders = [("resources/artwork", REQUIRED, SIDE), ("resources/examples", EXAMPLES, SIDE)]
    folders += [(f"resources/artwork/{n}", SMALL, float(n)) for n in SMALL_SIDES]
    for folder, names, side in folders:
        directory = os.path.join(root, folder)
        try:
            present = set(os.listdir(directory))  # exact names, also on case-folding file systems
        except OSError:
            present = set()
        for name in names:
            rel = f"{folder}/{name}.svg"
            if f"{name}.svg" not in present:
                failures.append(f"{rel}: missing")
                continue
            problems = check_svg(os.path.join(directory, f"{name}.svg"), side)
            if problems:
                failures.extend(f"{rel}: {p}" for p in problems)
            else:
                passed += 1
    return passed, failures


def report(passed, failures):
    for line in failures:
        print(f"FAIL {line}")
    failed = len({line.split(":", 1)[0] for line in failures})
    print(f"{passed} passed, {failed} failed")
    return 1 if failures else 0


GOOD = ('<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 1024 1024">'
        '<defs><linearGradient id="g"/></defs><path d="M0,0H10V10Z" fill="url(#g)"/></svg>')
BROKEN = {
    "not well-formed XML": '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024"><path></svg>',
    "has no viewBox": '<svg xmlns="http://www.w3.org/2000/svg"/>',
    "not '0 0 1024 1024'": '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"/>',
    "width is": '<svg xmlns="http://www.w3.org/2000/svg" width="48" viewBox="0 0 1024 1024"/>',
    "not an SVG <svg> element": '<svg viewBox="0 0 1024 1024"/>',
    "refers to a missing id": ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024">'
                               '<path d="M0,0H1V1Z" fill="url(#nowhere)"/></svg>'),
    "refers outside the file": ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024">'
                                '<image href="photo.png" width="1" height="1"/></svg>'),
    "uses <text>": '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024"><text>A</text></svg>',
    "uses the id 'face' twice": ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024">'
                                 '<defs><linearGradient id="face"/></defs>'
                                 '<path id="face" d="M0,0H1V1Z" fill="url(#face)"/></svg>'),
}


def good_small(n):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{n}" height="{n}" viewBox="0 0 {n} {n}">'
            f'<path d="M1,2h3v1h-3zM0.5,0.5H{n - 0.5}" fill="#000"/></svg>')


BROKEN_SMALL = {
    "not '0 0 16 16'": '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024"/>',
    "width is": '<svg xmlns="http://www.w3.org/2000/svg" width="32" viewBox="0 0 16 16"/>',
    "leaves the pixel grid at 2.25": ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">'
                                      '<path d="M1,2.25h3v1h-3z"/></svg>'),
}


def self_test():
    """Builds a good tree, then breaks one picture at a time; every break must be reported."""
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        folders = [("resources/artwork", REQUIRED, GOOD), ("resources/examples", EXAMPLES, GOOD)]
        folders += [(f"resources/artwork/{n}", SMALL, good_small(n)) for n in SMALL_SIDES]
        for folder, names, text in folders:
            os.makedirs(os.path.join(tmp, folder))
            for name in names:
                with open(os.path.join(tmp, folder, f"{name}.svg"), "w") as fh:
                    fh.write(text)
        total = len(REQUIRED) + len(EXAMPLES) + len(SMALL) * len(SMALL_SIDES)
        passed, failures = check_tree(tmp)
        if (passed, failures) != (total, []):
            print(f"self-test: a good tree gave {passed} passed and {failures}")
            ok = False
        for victim, broken in (("resources/artwork/fldr.svg", BROKEN),
                               ("resources/artwork/16/fldr.svg", BROKEN_SMALL)):
            path = os.path.join(tmp, victim)
            with open(path) as fh:
                original = fh.read()
            for expected, text in broken.items():
                with open(path, "w") as fh:
                    fh.write(text)
                passed, failures = check_tree(tmp)
                if passed != total - 1 or len(failures) != 1 or expected not in failures[0] \
                        or not failures[0].startswith(victim + ":"):
                    print(f"self-test: breaking {victim} ({expected}) gave {passed} passed and {failures}")
                    ok = False
            with open(path, "w") as fh:
                fh.write(original)
        # The lower-case placeholder must not stand in for the upper-case one, or the reverse;
        # a small drawing does not stand in for the full one.
        os.remove(os.path.join(tmp, "resources/artwork/fldr.svg"))
        os.remove(os.path.join(tmp, "resources/artwork/UNFS.svg"))
        os.remove(os.path.join(tmp, "resources/artwork/32/macOSdocMask.svg"))
        passed, failures = check_tree(tmp)
        expected = ["resources/artwork/fldr.svg: missing", "resources/artwork/UNFS.svg: missing",
                    "resources/artwork/32/macOSdocMask.svg: missing"]
        if passed != total - 3 or sorted(failures) != sorted(expected):
            print(f"self-test: three missing pictures gave {passed} passed and {failures}")
            ok = False
    print("self-test passed" if ok else "self-test FAILED")
    return 0 if ok else 1


def main(argv):
    if "--self-test" in argv:
        return self_test()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if "--root" in argv:
        index = argv.index("--root")
        if index + 1 >= len(argv):
            print("--root needs a folder", file=sys.stderr)
            return 2
        root = argv[index + 1]
    return report(*check_tree(root))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
