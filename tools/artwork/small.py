"""The 16 and 32 pixel drawings of the fixed artwork and its masks.

At small sizes the full drawings blur: outlines turn grey and a white page vanishes on a white
background. These are drawn for the pixel grid instead: one-pixel outlines, flat colours or
short gradients, little detail. The picture kit picks them at 16 and 32 pixels and, at twice
those sizes, draws them doubled (32 and 64 pixels). Each face (label, page, folder front) is
an element with the ID "face" made of the same pixels as the mask that goes with it, and holds
the logo box of every template that uses it.
"""

import os

from pixelgrid import Grid, edge, inside, mask_of, poly, rect, rounded, shifted


def pick(n, small, large):
    return small if n == 16 else large


def save(folder, name, n, grid, title):
    path = os.path.join(folder, str(n), name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as fh:
        fh.write(grid.text(title))


def ground(g, x, y, w, opacity=0.22):
    g.paint(rect(x, y, w, 1), "#0B1E33", opacity)


# ---------------------------------------------------------------- folders
def fldr(n):
    g = Grid(n)
    tab = pick(n, rect(1, 2, 5, 1) | rect(0, 3, 7, 1), rounded(0, 3, 12, 3, (1, 0, 0, 0)) | rect(12, 4, 1, 2) | rect(13, 5, 1, 1))
    back = tab | pick(n, rect(0, 3, 16, 13), rounded(0, 5, 32, 27, (0, 2, 0, 0)))
    front = pick(n, rounded(0, 5, 16, 11, 1), rounded(0, 8, 32, 24, (2, 2, 1, 1)))
    g.paint(back, ("#4C9BE8", "#2A6FBF"))
    g.paint(edge(back), "#1F5AA0")
    g.paint(pick(n, rect(2, 4, 12, 1), rect(3, 6, 26, 2)), "#FFFFFF")
    g.paint(front, ("#8FD0FF", "#4B9DEB"), id_="face")
    g.paint(edge(front), "#2E78C8")
    g.paint(pick(n, rect(1, 6, 14, 1), rect(2, 9, 28, 1)), "#C4E7FF")
    return g, front


def ofld(n):
    g = Grid(n)
    back = pick(n, rect(2, 2, 4, 1) | rounded(1, 3, 14, 10, 1), rounded(3, 3, 10, 3, (2, 1, 0, 0)) | rounded(3, 5, 26, 22, 2))
    sheet = pick(n, rect(3, 3, 10, 3), rounded(5, 6, 22, 6, 1))
    top, bottom = pick(n, (5, 14), (10, 28))
    front = poly([(0, top), (n, top), (n - pick(n, 1.6, 2.6), bottom), (pick(n, 1.6, 2.6), bottom)], n)
    ground(g, pick(n, 2, 4), bottom, n - pick(n, 4, 8))
    g.paint(back, ("#3F86D3", "#1F5AA0"))
    g.paint(edge(back), "#1A4E8C")
    g.paint(sheet, "#FFFFFF")
    g.paint(edge(sheet) - shifted(sheet, 0, 1), "#C9D6E4")
    g.paint(front, ("#8FD0FF", "#4B9DEB"), id_="face")
    g.paint(edge(front), "#2E78C8")
    g.paint({(x, top + 1) for x in range(2, n - 2)} & front, "#C4E7FF")
    return g, front


def win10(n):
    """The manila folder and its front flap; the flap covers every row from its top edge down."""
    g, flap = Grid(n), Grid(n)
    top = pick(n, 10, 20)
    back = pick(n, rect(0, 2, 6, 1) | rect(0, 3, 16, 13), rect(0, 4, 11, 1) | rect(0, 5, 12, 1) | rect(0, 6, 32, 26))
    paper = pick(n, rect(2, 4, 12, top - 4), rect(3, 8, 26, top - 8))
    sheet = pick(n, rect(1, 6, 14, top - 6), rect(2, 11, 28, top - 11))
    front = rect(0, top, n, n - top)
    g.paint(back, ("#E9AE45", "#CF8B26"))
    g.paint(edge(back) - rect(0, top, n, n), "#B9741A")
    g.paint(paper, "#FFFFFF")
    g.paint(sheet, "#F3F6FA")
    g.paint(edge(sheet) - rect(0, top, n, n), "#C5CEDA")
    g.paint(rect(0, top - 1, n, 1), "#8A5208", 0.3)
    for grid in (g, flap):
        grid.paint(front, ("#FFDA7A", "#F6BC46"), id_="face")
        grid.paint(rect(0, top, n, 1), "#FFF3CF")
        grid.paint(edge(front) - rect(0, top, n, 1), "#D89A2C")
    return g, flap


def win10flat(n):
    g = Grid(n)
    back = pick(n, rect(1, 2, 5, 1) | rect(1, 3, 14, 10), rect(2, 4, 10, 2) | rect(2, 6, 28, 20))
    front = pick(n, rect(1, 4, 14, 10), rect(2, 7, 28, 21))
    g.paint(back, "#E3A332")
    g.paint(pick(n, rect(2, 3, 12, 1), rect(3, 6, 26, 1)), "#FFFFFF")
    g.paint(front, "#FFCB52", id_="face")
    g.paint(pick(n, rect(1, 4, 14, 1), rect(2, 7, 28, 1)), "#FFDD85")
    g.paint(edge(front) - pick(n, rect(1, 4, 14, 1), rect(2, 7, 28, 1)), "#E3A332")
    return g


def win7(n):
    g, flap = Grid(n), Grid(n)
    top = pick(n, 9, 19)
    back = pick(n, rounded(0, 1, 6, 2, (1, 1, 0, 0)) | rounded(0, 2, 16, 14, (0, 1, 0, 0)),
                rounded(0, 3, 12, 3, (2, 1, 0, 0)) | rounded(0, 5, 32, 27, (0, 2, 0, 0)))
    paper = pick(n, rect(2, 3, 12, top - 3), rect(3, 7, 26, top - 7))
    sheet = pick(n, rect(1, 4, 14, top - 4), rect(2, 8, 28, top - 8))
    front = rect(0, top, n, n - top)
    g.paint(back, ("#F0B448", "#B8740E"))
    g.paint(pick(n, rect(1, 3, 14, 1), rect(1, 6, 30, 2)), "#FFFFFF", 0.45)
    g.paint(edge(back) - rect(0, top, n, n), "#A86410")
    g.paint(paper, "#FFFFFF")
    g.paint(sheet, "#EEF3F9")
    g.paint(edge(sheet) - rect(0, top, n, n), "#C9D3DF")
    g.paint(rect(0, top - 1, n, 1), "#7A4300", 0.32)
    for grid in (g, flap):
        grid.paint(front, ("#FFD166", "#D0850F"), id_="face")
        grid.paint(rect(1, top + 1, n - 2, pick(n, 2, 4)), "#FFFFFF", 0.55)
        grid.paint(edge(front), "#A86410")
    return g, flap


# ---------------------------------------------------------------- disks
def drive(n, face_c, side_c, line, details):
    """A desktop drive: a label face reaching the top edge over a front panel."""
    g = Grid(n)
    x, w = pick(n, (1, 14), (3, 26))
    body = rounded(x, 0, w, pick(n, 14, 28), pick(n, 1, 2))
    face = rounded(x, 0, w, pick(n, 11, 22), (pick(n, 1, 2),) * 2 + (0, 0))
    ground(g, x + 1, pick(n, 14, 28), w - 2, 0.28)
    g.paint(body, side_c)
    g.paint(face, face_c, id_="face")
    g.paint(rect(x, pick(n, 11, 22), w, 1), "#000000", 0.18)
    g.paint(edge(body), line)
    details(g, x, w)
    return g, face


def disks(n):
    def dmg(g, x, w):
        y = pick(n, 12, 24)
        if n == 16:
            g.paint(rect(3, y, 1, 1), "#6E7F95")
            g.paint(rect(6, y, 7, 1), "#3B4656")
        else:
            disc = rounded(5, 23, 4, 4, 1)
            g.paint(disc, "#EEF3F8")
            g.paint(edge(disc), "#6E7F95")
            g.paint(rect(11, 24, 15, 2), "#3B4656")

    def ihdd(g, x, w):
        y = pick(n, 12, 24)
        if n == 16:
            g.paint(rect(4, y, 1, 1), "#5EE07A")
            g.paint(rect(8, y, 5, 1), "#E7B94D")
        else:
            for sx, sy in ((5, 2), (26, 2), (5, 19), (26, 19)):
                g.paint(rect(sx, sy, 1, 1), "#7B8696")
            g.paint(rect(6, 24, 7, 1), "#2C3541")
            g.paint(rect(15, 24, 1, 1), "#5EE07A")
            g.paint(rect(17, 23, 10, 3), "#232B36")
            g.paint({(i, 24) for i in range(18, 26, 2)}, "#E7B94D")

    def ehdd(g, x, w):
        y = pick(n, 12, 24)
        g.paint(rect(pick(n, 3, 5), y, pick(n, 2, 4), 1), "#FFE2B8")
        g.paint(rect(pick(n, 12, 25), y, 1, 1), "#5BE3FF")

    out = {}
    out["flpy"], face = drive(n, ("#F7F9FB", "#D3DAE3"), ("#B9C4D2", "#8190A3"), "#6E7B8C", dmg)
    out["hdsk"], _ = drive(n, ("#EEF1F5", "#C6CDD7"), ("#5F6B7A", "#3A4452"), "#2E3642", ihdd)
    out["rmov"], _ = drive(n, ("#F5F7FA", "#D6DCE4"), ("#FFB347", "#E07A12"), "#A8590C", ehdd)
    return out, face


def usb_mac(n):
    g = Grid(n)
    plug = pick(n, rect(6, 1, 4, 4), rect(12, 2, 8, 8))
    body = pick(n, rounded(5, 4, 6, 12, 1), rounded(10, 9, 12, 22, 2))
    label = pick(n, rect(6, 6, 4, 6), rect(11, 13, 10, 11))
    if n == 32:
        ground(g, 10, 31, 12, 0.25)
    g.paint(plug, ("#EEF2F6", "#AEB8C5"))
    g.paint(edge(plug), "#7D8999")
    if n == 32:
        g.paint(rect(14, 4, 1, 2) | rect(17, 4, 1, 2), "#4A5565")
    g.paint(body, ("#FFFFFF", "#E3E8EE"))
    g.paint(edge(body), "#8E9AAA")
    g.paint(label, ("#F1F4F8", "#E2E7EE"), id_="face")
    g.paint(pick(n, rect(7, 13, 2, 1), rect(15, 26, 2, 2)), "#AAB4C2")
    return g


def sd_mac(n):
    g = Grid(n)
    if n == 16:
        card = rect(3, 1, 10, 14) - {(11, 1), (12, 1), (12, 2)}
        label = rect(4, 5, 8, 9)
        ribs = {(x, y) for x in (5, 7, 9) for y in (2, 3)}
        lock = rect(2, 5, 1, 2)
    else:
        card = rect(6, 2, 20, 28) - {(x, y) for y in range(2, 7) for x in range(25 - (4 - (y - 2)), 26)}
        label = rounded(7, 10, 17, 18, 1)
        ribs = {(x, y) for x in range(8, 20, 2) for y in range(4, 8)}
        lock = rect(5, 9, 1, 4)
    g.paint(card, ("#46505E", "#272D36"))
    g.paint(ribs, "#FFFFFF", 0.22)
    g.paint(edge(card), "#1D232B")
    g.paint(label, ("#F7F9FB", "#DCE2EA"), id_="face")
    g.paint(lock, "#F2C14E")
    return g


def win_disks(n):
    out = {}
    # External disk: a light face framed by the dark body; slot and light below.
    g = Grid(n)
    body = pick(n, rounded(2, 0, 12, 14, 1), rounded(3, 0, 26, 28, 2))
    face = pick(n, rect(3, 1, 10, 10), rect(4, 1, 24, 20))
    g.paint(shifted(body, 0, 1), "#2F3945", 0.18)
    g.paint(body, "#3C4756")
    g.paint(face, "#DCE2E9", id_="face")
    g.paint(pick(n, rect(4, 12, 4, 1), rect(6, 24, 9, 1)), "#6B788A")
    g.paint(pick(n, rect(11, 12, 1, 1), rect(25, 24, 2, 1)), "#3EC7FF")
    out["Win10ExtHDD"] = g
    # Memory card: the face fills the card's top, the cut corner beside it.
    g = Grid(n)
    if n == 16:
        card = rect(2, 0, 12, 16) - {(13, 0)}
        face = rect(3, 1, 10, 10)
        ribs = {(x, y) for x in (4, 6, 8, 10) for y in (12, 13, 14)}
    else:
        card = rect(5, 0, 22, 32) - {(26, 0), (25, 0), (26, 1)}
        face = rect(6, 1, 20, 20)
        ribs = {(x, y) for x in range(7, 25, 2) for y in range(23, 29)}
    g.paint(shifted(card, 0, 1), "#2F3945", 0.18)
    g.paint(card, "#3C4756")
    g.paint(face, "#DCE2E9", id_="face")
    g.paint(ribs, "#1F2833")
    out["Win10SDCard"] = g
    # USB stick: the face on the body, the plug below.
    g = Grid(n)
    plug = pick(n, rect(5, 12, 6, 4), rect(11, 24, 10, 8))
    body = pick(n, rounded(2, 0, 12, 13, 1), rounded(5, 0, 22, 25, 2))
    face = pick(n, rect(3, 1, 10, 10), rect(6, 1, 20, 20))
    g.paint(plug, "#B7C1CD")
    g.paint(edge(plug), "#8E99A8")
    g.paint(pick(n, {(6, 14), (9, 14)}, rect(13, 27, 2, 2) | rect(17, 27, 2, 2)), "#56616F")
    g.paint(body, "#3C4756")
    g.paint(face, "#DCE2E9", id_="face")
    out["Win10USB"] = g
    # Floppy disk: label with a red stripe, metal shutter below.
    g = Grid(n)
    if n == 16:
        disk = rect(1, 1, 14, 15) - {(14, 1)}
        face = rect(3, 1, 10, 9)
        stripe = rect(3, 2, 10, 1)
        shutter = rect(5, 11, 6, 5)
        slot = rect(8, 12, 1, 3)
    else:
        disk = rect(2, 1, 28, 30) - {(29, 1), (28, 1), (29, 2)}
        face = rect(6, 1, 20, 19)
        stripe = rect(6, 3, 20, 1)
        shutter = rect(9, 22, 14, 9)
        slot = rect(17, 24, 3, 5)
    g.paint(shifted(disk, 0, 1), "#1F3F73", 0.2)
    g.paint(disk, "#2F64B5")
    g.paint(edge(disk), "#214C8E")
    g.paint(face, "#F4F6F9", id_="face")
    g.paint(stripe, "#E2574C")
    g.paint(shutter, "#C9D1DB")
    g.paint(slot, "#3A4758")
    out["Win10FloppyDisk"] = g
    return out


# ---------------------------------------------------------------- documents
def document(n, x, y, w, h, fold, line, flat=False):
    """A page with a folded corner and a one-pixel outline dark enough to read on white. The
    face (the page without its folded corner) is returned for the mask."""
    g = Grid(n)
    fx, fy = x + w - fold, y + fold  # where the fold starts on the top edge and ends on the right
    page = poly([(x, y), (fx, y), (x + w, fy), (x + w, y + h), (x, y + h)], n)
    if not flat:
        page -= {(x, y + h - 1), (x + w - 1, y + h - 1)}
    outline = edge(page)
    # The turned-down corner: a darker triangle under the cut, its fold lines a lighter grey
    # than the outline.
    flap = poly([(fx, y), (fx, fy), (x + w, fy)], n) - outline
    flap |= {(fx, yy) for yy in range(y + 1, fy)} | {(xx, fy - 1) for xx in range(fx, x + w - 1)}
    face = page - rect(fx, y, fold, fold)
    if not flat:
        g.paint(shifted(page, 0, 1) - page, "#0B1E33", 0.12)
    g.paint(page, "#FFFFFF" if flat else ("#FFFFFF", "#EAEFF4"), id_="face")
    g.paint(flap, "#DDE4EC" if flat else "#D5DDE7")
    g.paint({(fx, yy) for yy in range(y, fy)} | {(xx, fy - 1) for xx in range(fx, x + w)}, "#A3AFBE")
    g.paint(outline, line)
    return g, face


# ---------------------------------------------------------------- plug-in
def plug(n):
    g = Grid(n)
    if n == 16:
        piece = rect(2, 4, 10, 10) | rounded(5, 2, 3, 2, (1, 1, 0, 0)) | rounded(12, 7, 2, 3, (0, 1, 1, 0))
        piece -= rect(2, 8, 1, 2) | rect(6, 13, 2, 1)
    else:
        piece = rect(4, 8, 20, 20) | rounded(10, 3, 6, 5, (2, 2, 0, 0)) | rounded(24, 14, 5, 6, (0, 2, 2, 0))
        piece -= rounded(4, 14, 3, 6, (0, 2, 2, 0)) | rounded(10, 25, 6, 3, (2, 2, 0, 0))
    ground(g, pick(n, 2, 5), pick(n, 14, 28), pick(n, 10, 19), 0.22)
    g.paint(piece, ("#B58CFF", "#6A3FD8"))
    g.paint(edge(piece), "#4B25A8")
    return g


# ---------------------------------------------------------------- all of them
def write_all(folder):
    for n in (16, 32):
        g, face = fldr(n)
        save(folder, "fldr", n, g, "Folder")
        save(folder, "macOSFolderMask", n, mask_of(n, face), "Folder mask")
        g, _ = ofld(n)
        save(folder, "ofld", n, g, "Open folder")
        g, flap = win10(n)
        save(folder, "Win10Folder", n, g, "Manila folder")
        save(folder, "Win10FolderOverlay", n, flap, "Manila folder front flap")
        save(folder, "Win10FlatFolder", n, win10flat(n), "Flat manila folder")
        g, flap = win7(n)
        save(folder, "Win7Folder", n, g, "Glossy folder")
        save(folder, "Win7FolderOverlay", n, flap, "Glossy folder front flap")
        drives, face = disks(n)
        for name, g in drives.items():
            save(folder, name, n, g, {"flpy": "Disk image", "hdsk": "Internal disk", "rmov": "External disk"}[name])
        save(folder, "macOSDMGMask", n, mask_of(n, face), "Drive mask")
        save(folder, "macUSBStickWhite", n, usb_mac(n), "USB stick")
        save(folder, "macSDCard", n, sd_mac(n), "Memory card")
        titles = {"Win10ExtHDD": "External disk, flat", "Win10SDCard": "Memory card, flat",
                  "Win10USB": "USB stick, flat", "Win10FloppyDisk": "Floppy disk, flat"}
        for name, g in win_disks(n).items():
            save(folder, name, n, g, titles[name])
        g, face = document(n, *pick(n, (2, 0, 12, 16, 4), (4, 1, 24, 30, 7)), "#7D8A9B")
        save(folder, "docu", n, g, "Document")
        save(folder, "macOSdocMask", n, mask_of(n, face), "Document mask")
        g, face = document(n, *pick(n, (1, 1, 14, 14, 4), (2, 2, 28, 28, 7)), "#7D8A9B")
        save(folder, "macSquareDocument", n, g, "Square document")
        save(folder, "macSquareDocumentMask", n, mask_of(n, face), "Square document mask")
        g, _ = document(n, *pick(n, (3, 1, 11, 15, 3), (5, 2, 22, 29, 6)), "#6F7F93", flat=True)
        save(folder, "win10BlankDoc", n, g, "Document, flat")
        save(folder, "plug", n, plug(n), "Plug-in")
