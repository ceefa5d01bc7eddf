#!/usr/bin/env python3
"""Writes the built-in artwork SVGs. Geometry shared by a picture and its mask lives here once."""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import small  # noqa: E402  the 16 and 32 pixel drawings

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "resources", "artwork")
EX = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "resources", "examples")

def f(v):
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s

def rrect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (f"M{f(x+r)},{f(y)}H{f(x+w-r)}Q{f(x+w)},{f(y)} {f(x+w)},{f(y+r)}"
            f"V{f(y+h-r)}Q{f(x+w)},{f(y+h)} {f(x+w-r)},{f(y+h)}H{f(x+r)}"
            f"Q{f(x)},{f(y+h)} {f(x)},{f(y+h-r)}V{f(y+r)}Q{f(x)},{f(y)} {f(x+r)},{f(y)}Z")

def rpoly(pts, r):
    """Polygon with corners rounded by quadratic curves; r is a number or a list per vertex."""
    n = len(pts)
    rs = r if isinstance(r, (list, tuple)) else [r] * n
    out = []
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        def towards(a, b, d):
            dx, dy = b[0] - a[0], b[1] - a[1]
            L = (dx * dx + dy * dy) ** 0.5
            d = min(d, L / 2)
            return (a[0] + dx / L * d, a[1] + dy / L * d)
        a = towards(p1, p0, rs[i])
        b = towards(p1, p2, rs[i])
        out.append(("M" if i == 0 else "L") + f"{f(a[0])},{f(a[1])}")
        out.append(f"Q{f(p1[0])},{f(p1[1])} {f(b[0])},{f(b[1])}")
    return "".join(out) + "Z"

def lg(id_, x1, y1, x2, y2, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>"
                for o, c, a in [(st + (1,))[:3] for st in stops])
    return (f'<linearGradient id="{id_}" gradientUnits="userSpaceOnUse" x1="{f(x1)}" y1="{f(y1)}" '
            f'x2="{f(x2)}" y2="{f(y2)}">{s}</linearGradient>')

def rg(id_, cx, cy, r, stops, fy=None, sy=1.0):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>"
                for o, c, a in [(st + (1,))[:3] for st in stops])
    tr = f' gradientTransform="translate(0 {f(cy)}) scale(1 {f(sy)}) translate(0 {f(-cy)})"' if sy != 1.0 else ""
    fa = f' fx="{f(cx)}" fy="{f(fy)}"' if fy is not None else ""
    return (f'<radialGradient id="{id_}" gradientUnits="userSpaceOnUse" cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}"{fa}{tr}>'
            f"{s}</radialGradient>")

def shadow(d, layers=((6, .10), (14, .08), (24, .05)), color="#0B1E33"):
    """A soft drop shadow without filters: the shape repeated a little lower, faintly."""
    return "".join(f'<path d="{d}" transform="translate(0 {dy})" fill="{color}" fill-opacity="{op}"/>'
                   for dy, op in layers)

def ground(cx, cy, rx, ry, op=0.28, id_="ground"):
    return (rg(id_, cx, cy, rx, [(0, "#0B1E33", op), (0.6, "#0B1E33", op * 0.45), (1, "#0B1E33", 0)], sy=ry / rx),
            f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" fill="url(#{id_})"/>')

def write(name, title, defs, body, folder=None):
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 1024 1024">\n'
            f"<title>{title}</title>\n"
            + (f"<defs>\n{defs}\n</defs>\n" if defs else "")
            + body + "\n</svg>\n")
    path = os.path.join(folder or OUT, name + ".svg")
    with open(path, "w") as fh:
        fh.write(text)

def mask(name, title, hole):
    # Opaque black blocks the layers above; the hole (transparent) lets them through.
    write(name, title, "", f'<path fill="#000" fill-rule="evenodd" d="M0,0H1024V1024H0Z{hole}"/>')

def J(*parts):
    return "\n".join(parts)

# ---------------------------------------------------------------- palette
BLUE_BACK = ("#4C9BE8", "#2A6FBF")
BLUE_FRONT = ("#8FD0FF", "#4B9DEB")
MANILA_BACK = ("#E9AE45", "#CF8B26")
MANILA_FRONT = ("#FFDA7A", "#F6BC46")
INK = "#24364B"

# ================================================================ folders
# The folder fills the canvas's width and reaches its bottom edge: a logo placed at the lower
# right ("macFolderRight", box 0.33-0.99 of the canvas) still lands on the front face.
FOLDER_FRONT = (0, 252, 1024, 772, 32)
FOLDER_BACK = dict(x0=0, x1=1024, top=112, tab_w=380, body_top=172, bottom=1024, r=32)

def folder_back(x0=72, x1=952, top=140, tab_w=358, body_top=200, bottom=880, r=44):
    tx = x0 + tab_w
    return (f"M{x0+r},{top}H{tx-58}C{tx-30},{top} {tx-16},{top+10} {tx},{top+28}L{tx+18},{body_top-12}"
            f"C{tx+28},{body_top-4} {tx+38},{body_top} {tx+58},{body_top}H{x1-r}Q{x1},{body_top} {x1},{body_top+r}"
            f"V{bottom-r}Q{x1},{bottom} {x1-r},{bottom}H{x0+r}Q{x0},{bottom} {x0},{bottom-r}V{top+r}Q{x0},{top} {x0+r},{top}Z")

def fldr():
    back = folder_back(**FOLDER_BACK)
    x, y, w, h, r = FOLDER_FRONT
    front = rrect(x, y, w, h, r)
    defs = J(lg("back", 0, 112, 0, 1024, [(0, BLUE_BACK[0]), (1, BLUE_BACK[1])]),
             lg("front", 0, y, 0, 1024, [(0, BLUE_FRONT[0]), (1, BLUE_FRONT[1])]),
             lg("paper", 0, 204, 0, 284, [(0, "#FFFFFF"), (1, "#DCE6F0")]),
             lg("lip", 0, y - 32, 0, y + 2, [(0, "#163F75", 0), (1, "#163F75", 0.35)]))
    body = J(f'<path d="{back}" fill="url(#back)"/>',
             f'<path d="{rrect(48, 206, 928, 120, 18)}" fill="url(#paper)"/>',
             f'<path d="M24,{y-32}H1000V{y+2}H24Z" fill="url(#lip)"/>',
             f'<path id="face" d="{front}" fill="url(#front)"/>',
             f'<path class="hl" d="M{x+r},{y+5}H{x+w-r}" stroke="#FFFFFF" stroke-opacity="0.55" stroke-width="8" stroke-linecap="round" fill="none"/>')
    write("fldr", "Folder", defs, body)
    mask("macOSFolderMask", "Folder mask: the front face lets paint through", front)

def nsfolder():
    # A plainer folder for lists and menus.
    back = folder_back(64, 960, 176, 360, 236, 864, 56)
    front = rrect(64, 300, 896, 564, 56)
    defs = J(lg("back", 0, 176, 0, 864, [(0, BLUE_BACK[0]), (1, BLUE_BACK[1])]),
             lg("front", 0, 300, 0, 864, [(0, BLUE_FRONT[0]), (1, BLUE_FRONT[1])]))
    body = J(shadow(front), f'<path d="{back}" fill="url(#back)"/>',
             f'<path d="{front}" fill="url(#front)"/>',
             f'<path d="M120,306H904" stroke="#FFFFFF" stroke-opacity="0.55" stroke-width="10" stroke-linecap="round"/>')
    write("NSImageNameFolder", "Folder", defs, body)

def ofld():
    back = folder_back(96, 928, 120, 340, 180, 860)
    front = rpoly([(36, 318), (988, 318), (940, 884), (84, 884)], [30, 30, 44, 44])
    gdef, gshape = ground(512, 904, 470, 46)
    defs = J(gdef,
             lg("back", 0, 120, 0, 860, [(0, "#3F86D3"), (1, "#1F5AA0")]),
             lg("front", 0, 318, 0, 884, [(0, BLUE_FRONT[0]), (1, BLUE_FRONT[1])]),
             lg("paper", 0, 200, 0, 400, [(0, "#FFFFFF"), (1, "#E3EBF3")]),
             lg("lip", 0, 284, 0, 320, [(0, "#153F73", 0), (1, "#153F73", 0.35)]))
    sheet2 = rpoly([(160, 244), (846, 216), (858, 420), (172, 440)], 16)
    sheet1 = rpoly([(150, 196), (874, 196), (874, 420), (150, 420)], 16)
    body = J(gshape, shadow(back, ((4, .10), (10, .07))),
             f'<path d="{back}" fill="url(#back)"/>',
             f'<path d="{sheet1}" fill="url(#paper)"/>',
             f'<path d="{sheet2}" fill="#F4F8FC" stroke="#D3DEEA" stroke-width="4"/>',
             f'<path d="M96,284H928V320H96Z" fill="url(#lip)"/>',
             f'<path id="face" d="{front}" fill="url(#front)"/>',
             f'<path d="M70,324H954" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="8" stroke-linecap="round"/>')
    write("ofld", "Open folder", defs, body)

# Manila folder with a front flap drawn again over an embedded picture. The picture's box
# reaches the canvas's right and bottom edges ("win10Folder": 0.37-1.0), so the back and the
# flap run edge to edge and the flap's lower corners are square: nothing of the picture shows
# beside or below the flap.
W10_TOP, W10_BOTTOM = 640, 1024
W10_FRONT = f"M0,{W10_TOP}H1024V{W10_BOTTOM}H0Z"

def win10():
    back = folder_back(0, 1024, 120, 380, 176, W10_BOTTOM, 12)
    t = W10_TOP
    defs_front = J(lg("front", 0, t, 0, W10_BOTTOM, [(0, MANILA_FRONT[0]), (1, MANILA_FRONT[1])]),
                   lg("lip", 0, t - 36, 0, t + 4, [(0, "#8A5208", 0), (1, "#8A5208", 0.3)]))
    lip = f'<path d="M0,{t-36}H1024V{t+4}H0Z" fill="url(#lip)"/>'
    front_parts = J(f'<path id="face" d="{W10_FRONT}" fill="url(#front)"/>',
                    f'<path d="M0,{t+4}H1024" stroke="#FFF3CF" stroke-width="8"/>')
    defs = J(defs_front, lg("back", 0, 120, 0, W10_BOTTOM, [(0, MANILA_BACK[0]), (1, MANILA_BACK[1])]))
    body = J(shadow(back, ((4, .08), (8, .05))), f'<path d="{back}" fill="url(#back)"/>',
             f'<path d="{rpoly([(76, 252), (932, 228), (944, t + 20), (84, t + 20)], 12)}" fill="#FFFFFF"/>',
             f'<path d="{rpoly([(60, 284), (964, 284), (964, t + 20), (60, t + 20)], 12)}" fill="#F3F6FA" stroke="#D8DEE6" stroke-width="4"/>',
             lip, front_parts)
    write("Win10Folder", "Manila folder", defs, body)
    write("Win10FolderOverlay", "Manila folder front flap", defs_front, front_parts)

def win10flat():
    back = folder_back(64, 960, 132, 360, 188, 896, 20)
    front = rrect(64, 232, 896, 664, 20)
    body = J(f'<path d="{back}" fill="#E3A332"/>',
             f'<path d="{rrect(108, 190, 808, 80, 8)}" fill="#FFFFFF"/>',
             f'<path id="face" d="{front}" fill="#FFCB52"/>',
             f'<path d="{rrect(64, 232, 896, 20, 10)}" fill="#FFDD85"/>')
    write("Win10FlatFolder", "Flat manila folder", "", body)

# The glossy folder's picture box reaches the right and bottom edges too ("win7Folder":
# 0.29-1.0): the flap is as wide as the canvas on every row below its edge, its lean shown by
# the gloss and the shading rather than by its outline.
W7_TOP = 600
W7_FRONT = f"M0,{W7_TOP}H1024V1024H0Z"

def win7():
    t = W7_TOP
    back = folder_back(0, 1024, 100, 360, 156, 1024, 40)
    defs_front = J(lg("front", 0, t, 0, 1024, [(0, "#FFD166"), (0.5, "#F2AE2E"), (1, "#D0850F")]),
                   lg("gloss", 0, t, 0, t + 180, [(0, "#FFFFFF", 0.75), (1, "#FFFFFF", 0)]),
                   lg("lip", 0, t - 40, 0, t + 4, [(0, "#7A4300", 0), (1, "#7A4300", 0.32)]))
    gloss = rpoly([(12, t + 12), (1012, t + 12), (980, t + 180), (44, t + 180)], [18, 18, 4, 4])
    lip = f'<path d="M0,{t-40}H1024V{t+4}H0Z" fill="url(#lip)"/>'
    edge = rrect(3, t + 3, 1018, 1018 - t, 6)
    front_parts = J(f'<path id="face" d="{W7_FRONT}" fill="url(#front)"/>',
                    f'<path class="hl" d="{gloss}" fill="url(#gloss)"/>',
                    f'<path class="hl" d="{edge}" fill="none" stroke="#A86410" stroke-opacity="0.55" stroke-width="6"/>')
    defs = J(defs_front,
             lg("back", 0, 100, 0, 1024, [(0, "#F0B448"), (1, "#B8740E")]),
             lg("bgloss", 0, 100, 0, 400, [(0, "#FFFFFF", 0.5), (1, "#FFFFFF", 0)]))
    body = J(f'<path d="{back}" fill="url(#back)"/>',
             f'<path d="{back}" fill="url(#bgloss)"/>',
             f'<path d="{rpoly([(88, 224), (920, 196), (936, t + 20), (100, t + 20)], 10)}" fill="#FFFFFF" stroke="#D5DCE5" stroke-width="4"/>',
             f'<path d="{rpoly([(64, 262), (952, 250), (956, t + 20), (66, t + 20)], 10)}" fill="#EEF3F9" stroke="#C9D3DF" stroke-width="4"/>',
             lip, front_parts)
    write("Win7Folder", "Glossy folder", defs, body)
    write("Win7FolderOverlay", "Glossy folder front flap", defs_front, front_parts)

# ================================================================ disks
# The label face of the desktop drives. A logo box of the templates starts at the canvas's top
# edge ("macDMG": 0.17-0.83 wide, 0-0.66 high), so the face does too.
DISK_FACE = (88, 0, 848, 704, 72)
DISK_BODY = (88, 0, 848, 900, 72)

def drive(name, title, face_c, side_c, details, extra_defs=""):
    x, y, w, h, r = DISK_FACE
    face = rrect(x, y, w, h, r)
    bx, by, bw, bh, br = DISK_BODY
    body_d = rrect(bx, by, bw, bh, br)
    gdef, gshape = ground(512, 912, 450, 40, 0.3)
    defs = J(gdef, extra_defs,
             lg("side", 0, 600, 0, 900, [(0, side_c[0]), (1, side_c[1])]),
             lg("facefill", 0, y, 0, y + h, [(0, face_c[0]), (1, face_c[1])]),
             lg("rim", 0, y, 0, y + h, [(0, "#FFFFFF", 0.9), (1, "#FFFFFF", 0.2)]))
    body = J(gshape, shadow(body_d, ((6, .10), (14, .06))),
             f'<path d="{body_d}" fill="url(#side)"/>',
             f'<path d="{rrect(bx, y + h - 40, bw, 56, 28)}" fill="#000" fill-opacity="0.16"/>',
             f'<path id="face" d="{face}" fill="url(#facefill)"/>',
             f'<path class="hl" d="{rrect(x+6, y+6, w-12, h-12, r-6)}" fill="none" stroke="url(#rim)" stroke-width="6"/>',
             details,
             f'<path class="hl" d="{rrect(bx+5, by+5, bw-10, bh-10, br-5)}" fill="none" stroke="#5E6B7C" stroke-opacity="0.45" stroke-width="10"/>')
    write(name, title, defs, body)
    return face

def disks():
    # Disk image: silver drive with a disc emblem and a slot on its front.
    face = drive("flpy", "Disk image", ("#F7F9FB", "#D3DAE3"), ("#B9C4D2", "#8190A3"), J(
        f'<circle cx="214" cy="800" r="58" fill="#EEF3F8" stroke="#6E7F95" stroke-width="6"/>',
        f'<circle cx="214" cy="800" r="40" fill="none" stroke="#A9C9EE" stroke-width="14"/>',
        f'<circle cx="214" cy="800" r="12" fill="#6E7F95"/>',
        f'<path d="{rrect(320, 786, 520, 28, 14)}" fill="#3B4656"/>'))
    mask("macOSDMGMask", "Drive mask: the label face lets paint through", face)
    # Internal disk: aluminium drive with screws and a connector.
    screws = "".join(f'<circle cx="{cx}" cy="{cy}" r="18" fill="#A7B1BE" stroke="#7B8696" stroke-width="5"/>'
                     f'<path d="M{cx-9},{cy}H{cx+9}" stroke="#6A7585" stroke-width="5"/>'
                     for cx, cy in ((146, 58), (878, 58), (146, 646), (878, 646)))
    pins = "".join(f'<path d="{rrect(560 + i * 34, 792, 18, 38, 4)}" fill="#E7B94D"/>' for i in range(8))
    drive("hdsk", "Internal disk", ("#EEF1F5", "#C6CDD7"), ("#5F6B7A", "#3A4452"), J(
        screws,
        f'<path d="{rrect(540, 776, 312, 70, 14)}" fill="#232B36"/>', pins,
        f'<path d="{rrect(172, 796, 260, 30, 15)}" fill="#2C3541"/>',
        '<circle cx="470" cy="811" r="14" fill="#5EE07A"/>'))
    # External disk: light face over an amber front with a port and a light.
    drive("rmov", "External disk", ("#F5F7FA", "#D6DCE4"), ("#FFB347", "#E07A12"), J(
        f'<path d="{rrect(160, 790, 120, 44, 12)}" fill="#7A3C00" fill-opacity="0.55"/>',
        f'<path d="{rrect(176, 802, 88, 20, 6)}" fill="#FFE2B8"/>',
        '<circle cx="846" cy="812" r="18" fill="#FFFFFF"/>',
        '<circle cx="846" cy="812" r="10" fill="#5BE3FF"/>'))

def usb_mac():
    body = rrect(312, 288, 400, 680, 88)
    label = rrect(330, 410, 364, 372, 44)
    gdef, gshape = ground(512, 976, 240, 24, 0.3)
    defs = J(gdef,
             lg("metal", 384, 0, 640, 0, [(0, "#AEB8C5"), (0.45, "#EEF2F6"), (1, "#9BA6B5")]),
             lg("shell", 312, 0, 712, 0, [(0, "#E9EDF2"), (0.35, "#FFFFFF"), (1, "#D9DFE7")]),
             lg("label", 0, 410, 0, 782, [(0, "#F1F4F8"), (1, "#E2E7EE")]))
    body_x = J(gshape,
               f'<path d="{rrect(384, 60, 256, 260, 18)}" fill="url(#metal)" stroke="#7D8999" stroke-width="12"/>',
               f'<path d="{rrect(432, 120, 56, 48, 8)}" fill="#4A5565"/>',
               f'<path d="{rrect(536, 120, 56, 48, 8)}" fill="#4A5565"/>',
               shadow(body, ((5, .12), (12, .07))),
               f'<path d="{body}" fill="url(#shell)" stroke="#9AA6B5" stroke-width="20"/>',
               f'<path id="face" d="{label}" fill="url(#label)"/>',
               '<circle cx="512" cy="884" r="30" fill="none" stroke="#AAB4C2" stroke-width="14"/>')
    write("macUSBStickWhite", "USB stick", defs, body_x)

def sdcard(name, title, card, card_c, label, label_c, ribs, lock=None, ground_y=968):
    gdef, gshape = ground(512, ground_y, 330, 26, 0.3)
    defs = J(gdef, lg("card", 0, 60, 0, 1000, [(0, card_c[0]), (1, card_c[1])]),
             lg("label", 0, 300, 0, 900, [(0, label_c[0]), (1, label_c[1])]))
    body = J(gshape, shadow(card, ((5, .12), (12, .07))),
             f'<path d="{card}" fill="url(#card)"/>', ribs,
             f'<path id="face" d="{label}" fill="url(#label)"/>', lock or "")
    write(name, title, defs, body)

def sd_mac():
    card = rpoly([(196, 72), (680, 72), (828, 220), (828, 952), (196, 952)], [40, 20, 20, 48, 48])
    label = rrect(226, 322, 544, 560, 36)
    ribs = "".join(f'<path d="{rrect(262 + i * 76, 112, 36, 150, 18)}" fill="#FFFFFF" fill-opacity="0.18"/>' for i in range(6))
    lock = f'<path d="{rrect(176, 300, 34, 110, 10)}" fill="#F2C14E"/>'
    sdcard("macSDCard", "Memory card", card, ("#46505E", "#272D36"), label, ("#F7F9FB", "#DCE2EA"), ribs, lock)

def win_disks():
    # Flat drawings: plain fills, one light label face each. The logo box of these templates
    # is 0.2-0.8 wide and 0.03-0.63 high: every face holds it whole.
    x, y, w, h, r = (132, 28, 760, 640, 24)
    body = rrect(104, 0, 816, 880, 48)
    write("Win10ExtHDD", "External disk, flat", "", J(
        f'<path d="{body}" fill="#2F3945" transform="translate(0 10)" fill-opacity="0.18"/>',
        f'<path d="{body}" fill="#3C4756"/>',
        f'<path id="face" d="{rrect(x, y, w, h, r)}" fill="#DCE2E9"/>',
        f'<path d="{rrect(176, 770, 300, 26, 13)}" fill="#566374"/>',
        '<circle cx="836" cy="783" r="20" fill="#3EC7FF"/>'))
    # The card's cut corner stays clear of the logo box's top right corner (819, 31).
    card = rpoly([(168, 0), (808, 0), (856, 48), (856, 1008), (168, 1008)], [28, 8, 8, 36, 36])
    label = rpoly([(192, 24), (820, 24), (832, 36), (832, 660), (192, 660)], [16, 2, 2, 16, 16])
    ribs = "".join(f'<path d="{rrect(232 + i * 74, 760, 34, 180, 17)}" fill="#1F2833"/>' for i in range(8))
    write("Win10SDCard", "Memory card, flat", "", J(
        f'<path d="{card}" fill="#2F3945" transform="translate(0 10)" fill-opacity="0.18"/>',
        f'<path d="{card}" fill="#3C4756"/>', ribs,
        f'<path id="face" d="{label}" fill="#DCE2E9"/>'))
    body = rrect(164, 0, 696, 800, 48)
    write("Win10USB", "USB stick, flat", "", J(
        f'<path d="{rrect(344, 760, 336, 236, 16)}" fill="#B7C1CD"/>',
        f'<path d="{rrect(400, 860, 72, 60, 8)}" fill="#56616F"/>',
        f'<path d="{rrect(552, 860, 72, 60, 8)}" fill="#56616F"/>',
        f'<path d="{body}" fill="#2F3945" transform="translate(0 10)" fill-opacity="0.18"/>',
        f'<path d="{body}" fill="#3C4756"/>',
        f'<path id="face" d="{rrect(188, 24, 648, 648, 24)}" fill="#DCE2E9"/>'))
    disk = rpoly([(64, 40), (880, 40), (960, 120), (960, 968), (64, 968)], [40, 16, 16, 40, 40])
    write("Win10FloppyDisk", "Floppy disk, flat", "", J(
        f'<path d="{disk}" fill="#1F3F73" transform="translate(0 10)" fill-opacity="0.2"/>',
        f'<path d="{disk}" fill="#2F64B5"/>',
        f'<path id="face" d="{rrect(176, 40, 672, 620, 28)}" fill="#F4F6F9"/>',
        f'<path class="hl" d="M176,100H848" stroke="#E2574C" stroke-width="20"/>',
        f'<path d="{rrect(292, 720, 440, 248, 20)}" fill="#C9D1DB"/>',
        f'<path d="{rrect(560, 760, 96, 168, 12)}" fill="#3A4758"/>'))

# ================================================================ documents
def page_path(x, y, w, h, fold, r):
    return rpoly([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], [r, 6, 6, r, r])

def page_face(x, y, w, h, fold, r):
    """The page without its folded corner: the part that can carry a picture."""
    return rpoly([(x, y), (x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold), (x + w, y + h), (x, y + h)],
                 [r, 6, 0, 6, r, r])

def document(name, title, mask_name, geo, flat=False):
    x, y, w, h, fold, r = geo
    page = page_path(*geo)
    flap = rpoly([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], [6, 14, 6])
    if flat:
        defs = ""
        body = J(f'<path d="{page}" fill="#1F2D3D" fill-opacity="0.16" transform="translate(0 8)"/>',
                 f'<path id="face" d="{page}" fill="#FFFFFF"/>',
                 f'<path class="hl" d="{page}" fill="none" stroke="#8796A8" stroke-width="20" stroke-linejoin="round"/>',
                 f'<path d="{flap}" fill="#E4E9EF" stroke="#8796A8" stroke-width="20" stroke-linejoin="round"/>')
    else:
        gdef, gshape = ground(x + w / 2, y + h + 4, w / 2 + 30, 22, 0.22)
        defs = J(gdef, lg("page", 0, y, 0, y + h, [(0, "#FFFFFF"), (1, "#E8EDF3")]),
                 lg("flap", x + w - fold, y + fold, x + w - fold * 0.55, y + fold * 0.45,
                    [(0, "#D5DDE7"), (1, "#FAFCFE")]))
        body = J(gshape, shadow(page, ((4, .08), (10, .05))),
                 f'<path id="face" d="{page}" fill="url(#page)"/>',
                 f'<path class="hl" d="{page}" fill="none" stroke="#95A2B3" stroke-width="22" stroke-linejoin="round"/>',
                 f'<path d="{flap}" transform="translate(-6 8)" fill="#0B1E33" fill-opacity="0.10"/>',
                 f'<path d="{flap}" fill="url(#flap)" stroke="#95A2B3" stroke-width="14" stroke-linejoin="round"/>')
    write(name, title, defs, body)
    if mask_name:
        mask(mask_name, title + " mask: the page lets paint through", page_face(*geo))

DOCU = (128, 32, 768, 960, 136, 40)
SQUARE_DOC = (64, 64, 896, 896, 128, 56)
WIN_DOC = (176, 56, 672, 912, 168, 16)

def documents():
    document("docu", "Document", "macOSdocMask", DOCU)
    document("macSquareDocument", "Square document", "macSquareDocumentMask", SQUARE_DOC)
    document("win10BlankDoc", "Document, flat", None, WIN_DOC, flat=True)

# ================================================================ other pictures
def plug():
    # A puzzle piece: two tabs out (top, right), two sockets in (left, bottom).
    x0, y0, x1, y1 = 112, 240, 752, 880
    k = 92  # tab radius
    d = (f"M{x0+56},{y0}H{x0+220}"
         f"C{x0+232},{y0} {x0+238},{y0-10} {x0+230},{y0-24}"
         f"A{k},{k} 0 1 1 {x0+410},{y0-24}"
         f"C{x0+402},{y0-10} {x0+408},{y0} {x0+420},{y0}H{x1-56}Q{x1},{y0} {x1},{y0+56}V{y0+220}"
         f"C{x1},{y0+232} {x1+10},{y0+238} {x1+24},{y0+230}"
         f"A{k},{k} 0 1 1 {x1+24},{y0+410}"
         f"C{x1+10},{y0+402} {x1},{y0+408} {x1},{y0+420}V{y1-56}Q{x1},{y1} {x1-56},{y1}H{x0+420}"
         f"C{x0+408},{y1} {x0+402},{y1-10} {x0+410},{y1-24}"
         f"A{k},{k} 0 1 0 {x0+230},{y1-24}"
         f"C{x0+238},{y1-10} {x0+232},{y1} {x0+220},{y1}H{x0+56}Q{x0},{y1} {x0},{y1-56}V{y0+420}"
         f"C{x0},{y0+408} {x0+10},{y0+402} {x0+24},{y0+410}"
         f"A{k},{k} 0 1 0 {x0+24},{y0+230}"
         f"C{x0+10},{y0+238} {x0},{y0+232} {x0},{y0+220}V{y0+56}Q{x0},{y0} {x0+56},{y0}Z")
    gdef, gshape = ground(450, 904, 360, 30, 0.25)
    defs = J(gdef, lg("piece", 0, 130, 0, 880, [(0, "#B58CFF"), (1, "#6A3FD8")]),
             lg("shine", 0, 130, 0, 520, [(0, "#FFFFFF", 0.45), (1, "#FFFFFF", 0)]))
    body = J(gshape, shadow(d), f'<path d="{d}" fill="url(#piece)"/>',
             f'<path d="{d}" fill="url(#shine)"/>',
             f'<path d="{d}" fill="none" stroke="#4B25A8" stroke-opacity="0.35" stroke-width="6"/>')
    write("plug", "Plug-in", defs, body)

def image_glyph(x, y, w, h, stroke="#5D86B8"):
    r = w * 0.1
    mx = x + w * 0.06
    return J(f'<path d="{rrect(x, y, w, h, r)}" fill="#FFFFFF" stroke="{stroke}" stroke-width="{f(w*0.05)}"/>',
             f'<circle cx="{f(x+w*0.7)}" cy="{f(y+h*0.32)}" r="{f(w*0.1)}" fill="#F5B942"/>',
             f'<path d="M{f(mx)},{f(y+h*0.86)}L{f(x+w*0.36)},{f(y+h*0.45)}L{f(x+w*0.6)},{f(y+h*0.74)}'
             f'L{f(x+w*0.72)},{f(y+h*0.6)}L{f(x+w*0.94)},{f(y+h*0.86)}Z" fill="#6FA8E8"/>')

def placeholders():
    tile = rrect(88, 88, 848, 848, 128)
    defs = lg("tile", 0, 88, 0, 936, [(0, "#F3F7FC", 0.92), (1, "#E3ECF7", 0.92)])
    dashed = f'<path d="{tile}" fill="url(#tile)" stroke="#7C9CC4" stroke-width="26" stroke-dasharray="64 44" stroke-linecap="round"/>'
    arrow = J(f'<path d="{rrect(470, 170, 84, 200, 24)}" fill="#3D8BE8"/>',
              f'<path d="{rpoly([(372, 330), (652, 330), (512, 482)], [18, 18, 12])}" fill="#3D8BE8"/>')
    write("UNFS", "Drop an image here", defs, J(dashed, image_glyph(292, 500, 440, 330), arrow))
    write("unfs", "Empty picture", defs, J(dashed, image_glyph(272, 312, 480, 400)))

def appl():
    tile = rrect(96, 96, 832, 832, 188)
    defs = J(lg("tile", 0, 96, 0, 928, [(0, "#5AA2FF"), (1, "#5B3FD6")]),
             lg("shine", 0, 96, 0, 520, [(0, "#FFFFFF", 0.28), (1, "#FFFFFF", 0)]))
    cx, top, s = 512, 246, 270
    top_face = f"M{cx},{top}L{cx+s},{top+s*0.55}L{cx},{top+s*1.1}L{cx-s},{top+s*0.55}Z"
    left = f"M{cx-s},{top+s*0.55}L{cx},{top+s*1.1}L{cx},{top+s*2.1}L{cx-s},{top+s*1.55}Z"
    right = f"M{cx+s},{top+s*0.55}L{cx},{top+s*1.1}L{cx},{top+s*2.1}L{cx+s},{top+s*1.55}Z"
    body = J(shadow(tile, ((6, .10), (14, .07))),
             f'<path d="{tile}" fill="url(#tile)"/>', f'<path d="{tile}" fill="url(#shine)"/>',
             f'<g stroke="#FFFFFF" stroke-width="10" stroke-linejoin="round">'
             f'<path d="{top_face}" fill="#FFFFFF"/><path d="{left}" fill="#DCE6FF"/><path d="{right}" fill="#B9C8F5"/></g>')
    write("APPL", "Application", defs, body)

def win_logo():
    frame = rrect(96, 168, 832, 688, 64)
    tiles = "".join(f'<path d="{rrect(160 + c * 240, 348 + r_ * 220, 200, 180, 28)}" fill="{col}"/>'
                    for r_ in range(2) for c, col in enumerate(("#6FB6FF", "#8FC8FF", "#B5DBFF") if r_ == 0 else ("#8FC8FF", "#B5DBFF", "#6FB6FF")))
    defs = lg("bar", 0, 168, 0, 300, [(0, "#3E8EF0"), (1, "#2A6FD0")])
    body = J(shadow(frame), f'<path d="{frame}" fill="#FFFFFF" stroke="#2A6FD0" stroke-width="20"/>',
             f'<path d="M96,232Q96,168 160,168H864Q928,168 928,232V300H96Z" fill="url(#bar)"/>',
             '<circle cx="168" cy="234" r="18" fill="#FFFFFF" fill-opacity="0.9"/>',
             '<circle cx="224" cy="234" r="18" fill="#FFFFFF" fill-opacity="0.7"/>',
             '<circle cx="280" cy="234" r="18" fill="#FFFFFF" fill-opacity="0.5"/>', tiles)
    write("winLogo", "Desktop window", defs, body)

def phone():
    body = rrect(300, 64, 424, 896, 96)
    screen = rrect(332, 128, 360, 768, 48)
    defs = J(lg("body", 300, 0, 724, 0, [(0, "#3B4452"), (0.5, "#58616F"), (1, "#2D3440")]),
             lg("screen", 0, 128, 0, 896, [(0, "#63C7FF"), (1, "#5A5CE6")]))
    dots = "".join(f'<path d="{rrect(370 + c * 84, 200 + r_ * 100, 60, 60, 16)}" fill="#FFFFFF" fill-opacity="{0.9 - 0.12 * r_}"/>'
                   for r_ in range(4) for c in range(4))
    body_x = J(shadow(body), f'<path d="{body}" fill="url(#body)"/>', f'<path d="{screen}" fill="url(#screen)"/>',
               f'<path d="{rrect(462, 96, 100, 16, 8)}" fill="#1D222A"/>', dots,
               f'<path d="{rrect(452, 856, 120, 14, 7)}" fill="#FFFFFF" fill-opacity="0.85"/>')
    write("iOSLogo", "Phone", defs, body_x)

def compass():
    defs = J(lg("ring", 0, 80, 0, 944, [(0, "#5BD1C4"), (1, "#1E8C8C")]),
             rg("dial", 512, 420, 420, [(0, "#FFFFFF"), (1, "#E6EEF2")]))
    ticks = []
    for i in range(48):
        import math
        a = i * math.pi / 24
        major = i % 12 == 0
        mid = i % 6 == 0
        r0, r1 = 356, (296 if major else 318 if mid else 334)
        ticks.append(f'<path d="M{f(512+r0*math.sin(a))},{f(512-r0*math.cos(a))}L{f(512+r1*math.sin(a))},{f(512-r1*math.cos(a))}" '
                     f'stroke="#3D4B5C" stroke-width="{14 if major else 9 if mid else 6}" stroke-linecap="round"/>')
    needle_a = "M512,512L612,412L700,324L560,560Z"
    body = J(shadow("M512,72A440,440 0 1 1 511.9,72Z"),
             '<circle cx="512" cy="512" r="440" fill="url(#ring)"/>',
             '<circle cx="512" cy="512" r="384" fill="url(#dial)"/>',
             "".join(ticks),
             '<g transform="rotate(22 512 512)">'
             '<path d="M512,190L570,512H454Z" fill="#FF8A3D"/>'
             '<path d="M512,834L570,512H454Z" fill="#34445A"/></g>',
             '<circle cx="512" cy="512" r="36" fill="#FFFFFF" stroke="#3D4B5C" stroke-width="12"/>')
    write("safariIcon", "Compass", defs, body)

def monitor():
    screen_outer = rrect(72, 120, 880, 600, 48)
    defs = J(lg("screen", 0, 160, 0, 680, [(0, "#7FD3FF"), (0.55, "#4C8DF0"), (1, "#6A4FD6")]),
             lg("stand", 0, 720, 0, 900, [(0, "#9AA6B5"), (1, "#C9D2DC")]),
             lg("bezel", 0, 120, 0, 720, [(0, "#3C4554"), (1, "#262D38")]))
    body = J(f'<path d="M452,700H572L600,872H424Z" fill="url(#stand)"/>',
             f'<path d="{rrect(300, 860, 424, 48, 24)}" fill="#AEB8C5"/>',
             shadow(screen_outer, ((6, .10), (14, .06))),
             f'<path d="{screen_outer}" fill="url(#bezel)"/>',
             f'<path d="{rrect(112, 160, 800, 520, 20)}" fill="url(#screen)"/>',
             '<path d="M112,560C330,440 560,620 912,470V660Q912,680 892,680H132Q112,680 112,660Z" fill="#FFFFFF" fill-opacity="0.18"/>')
    write("SidebariMac", "Desktop computer", defs, body)

def icon_grid():
    cols = ["#FF7A59", "#FFC145", "#4CD07D", "#39B8FF", "#6C7BFF", "#B76CFF", "#FF5C8A", "#2EC4B6", "#FF9F1C"]
    tiles = []
    for i, c in enumerate(cols):
        r_, q = divmod(i, 3)
        x, y = 112 + q * 280, 112 + r_ * 280
        tiles.append(f'<path d="{rrect(x, y, 240, 240, 56)}" fill="{c}"/>'
                     f'<path d="{rrect(x, y, 240, 120, 56)}" fill="#FFFFFF" fill-opacity="0.16"/>')
    body = J(shadow(rrect(112, 112, 800, 800, 56), ((8, .08),)), "".join(tiles))
    write("iOSIconGrid", "Grid of app tiles", "", body)

def globe():
    defs = J(rg("sea", 430, 380, 520, [(0, "#7FD6FF"), (1, "#1F6FD1")]))
    lines = J('<ellipse cx="512" cy="512" rx="180" ry="408" fill="none"/>',
              '<path d="M512,104V920M104,512H920M150,320H874M150,704H874" fill="none"/>')
    body = J(shadow("M512,104A408,408 0 1 1 511.9,104Z"),
             '<circle cx="512" cy="512" r="408" fill="url(#sea)"/>',
             f'<g stroke="#FFFFFF" stroke-opacity="0.85" stroke-width="22" stroke-linecap="round">{lines}</g>',
             '<circle cx="512" cy="512" r="408" fill="none" stroke="#1A5DB4" stroke-width="20"/>')
    write("NSImageNameNetwork", "Network globe", defs, body)

def logo():
    # Three overlapping petals around a bright core.
    import math
    petals = []
    defs = []
    cols = [("#FF5E7E", "#FF2D55"), ("#FFC53D", "#FF8A00"), ("#36D1C4", "#1C8FE3")]
    for i, (c0, c1) in enumerate(cols):
        a = -math.pi / 2 + i * 2 * math.pi / 3
        cx, cy = 512 + 190 * math.cos(a), 540 + 190 * math.sin(a)
        defs.append(lg(f"p{i}", cx - 260, cy - 260, cx + 260, cy + 260, [(0, c0), (1, c1)]))
        petals.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="270" fill="url(#p{i})" fill-opacity="0.88"/>')
    body = J("".join(petals), '<circle cx="512" cy="540" r="104" fill="#FFFFFF"/>')
    write("logo", "Example logo", J(*defs), body, folder=EX)

os.makedirs(OUT, exist_ok=True)
os.makedirs(EX, exist_ok=True)
for fn in (fldr, nsfolder, ofld, win10, win10flat, win7, disks, usb_mac, sd_mac, win_disks, documents,
           plug, placeholders, appl, win_logo, phone, compass, monitor, icon_grid, globe, logo):
    fn()
small.write_all(OUT)
