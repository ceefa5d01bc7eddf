#!/usr/bin/python3
"""Writes the icon files of the forms other tools write today that the iconfile tests read:
.icns files with the ARGB types, metadata, a nested dark-appearance set and one-bit images,
and .ico files with 24-bit bitmaps and palettes whose length only the bitmap gives.

Run by hand when a fixture must change (the tests never run it); needs python3-pil. The
pictures are made with Pillow and saved beside the files as the PNGs the elements must decode
to; the channel and bitmap codings are written here from the published layouts, not by this
project's code.
"""
import struct
from PIL import Image

def picture(side, seed):
    """Varied colour and alpha, nearly transparent pixels included, and flat rows for runs."""
    im = Image.new("RGBA", (side, side))
    alphas = [255, 0, 1, 3, 128, 200, 255, 64]
    for y in range(side):
        for x in range(side):
            if y < side // 4:
                im.putpixel((x, y), (200, 30 + seed, 90, 255))  # flat: run packets
            else:
                v = (x * 7 + y * 13) * (seed * 2 + 1)
                im.putpixel((x, y), (v & 255, (v >> 3) & 255, (255 - v) & 255,
                                     alphas[(x + 3 * y + seed) % 8]))
    return im

def packed(values):
    """The channel coding: runs of 3 to 130 equal bytes as 0x80 + length - 3 and the byte,
    everything else in literal packets of at most 128 bytes (length - 1, then the bytes)."""
    out, literal, i = bytearray(), bytearray(), 0
    def flush():
        nonlocal literal
        while literal:
            chunk, literal = literal[:128], literal[128:]
            out.append(len(chunk) - 1)
            out.extend(chunk)
    while i < len(values):
        run = 1
        while i + run < len(values) and run < 130 and values[i + run] == values[i]:
            run += 1
        if run >= 3:
            flush()
            out.extend((0x80 + run - 3, values[i]))
            i += run
        else:
            literal.extend(values[i:i + run])
            i += run
    flush()
    return bytes(out)

def argb(im):
    r, g, b, a = im.split()
    return b"ARGB" + b"".join(packed(band.tobytes()) for band in (a, r, g, b))

def rle24(im):
    r, g, b, a = im.split()
    return b"".join(packed(band.tobytes()) for band in (r, g, b)), a.tobytes()

def png(im):
    import io
    data = io.BytesIO()
    im.save(data, "PNG")
    return data.getvalue()

def chunk(kind, data):
    return kind + struct.pack(">I", len(data) + 8) + data

def icns(chunks):
    body = b"".join(chunk(k, d) for k, d in chunks)
    return b"icns" + struct.pack(">I", len(body) + 8) + body

# ARGB types (run-length planes and PNG), with the metadata today's tools add.
argb16, argb32, argb24 = picture(16, 1), picture(32, 2), picture(24, 3)
argb16.save("argb-16.png")
argb32.save("argb-32.png")
argb24.save("argb-24.png")
info = b"bplist00\xd1\x01\x02Tname" + bytes(20)
with open("argb.icns", "wb") as f:
    f.write(icns([(b"info", info), (b"ic04", argb(argb16)), (b"ic05", png(argb32)),
                  (b"sb24", argb(argb24)), (b"name", b"sigil")]))

# A light set with a dark-appearance set nested as a whole .icns, and an unknown chunk.
light16, dark16, dark32 = picture(16, 4), picture(16, 5), picture(32, 6)
light16.save("light-16.png")
dark16.save("dark-16.png")
dark32.save("dark-32.png")
colour, mask = rle24(dark32)
nested = icns([(b"icp4", png(dark16)), (b"il32", colour), (b"l8mk", mask)])
with open("dark-set.icns", "wb") as f:
    f.write(icns([(b"icp4", png(light16)), (b"zz99", b"\x01\x02\x03\x04\x05"),
                  (b"\xfd\xd9\x2f\xa8", nested)]))

# One-bit images with their masks: ICN# (32) and ics# (16). A set image bit is black, a set
# mask bit opaque; Pillow's "1" mode reads a set bit as white, hence the inversion.
def one_bit(side, seed):
    image = Image.new("1", (side, side))
    mask = Image.new("1", (side, side))
    for y in range(side):
        for x in range(side):
            image.putpixel((x, y), ((x * seed + y) // 3) % 2)
            mask.putpixel((x, y), 0 if (x < 2 or y >= side - 3) else 1)
    bits = bytes(255 - b for b in image.tobytes())  # black where Pillow has white
    decoded = Image.frombytes("1", (side, side), bits).convert("L").point(lambda v: 255 - v)
    rgba = Image.merge("RGBA", (decoded, decoded, decoded, mask.convert("L")))
    return bits + mask.tobytes(), rgba
icn32, icn32_png = one_bit(32, 3)
ics16, ics16_png = one_bit(16, 5)
icn32_png.save("icn-32.png")
ics16_png.save("ics-16.png")
with open("one-bit.icns", "wb") as f:
    f.write(icns([(b"ICN#", icn32), (b"ics#", ics16)]))

# .ico bitmaps as other writers make them.
def bitmap_header(w, h, bits, colours_used=0):
    return struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bits, 0, 0, 0, 0, colours_used, 0)

def rows_padded(rows):
    return b"".join(r + bytes(-len(r) % 4) for r in rows)

def and_mask(im):
    w, h = im.size
    rows = []
    for y in reversed(range(h)):
        row = bytearray((w + 7) // 8)
        for x in range(w):
            if im.getpixel((x, y))[3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
    return rows_padded(rows)

def ico(entries):
    """entries: (width, height, colour count, bits, data)"""
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for w, h, colours, bits, data in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(e[4] for e in entries)

def rgb24(im):
    w, h = im.size
    rows = [b"".join(bytes((b, g, r)) for r, g, b, _ in (im.getpixel((x, y)) for x in range(w)))
            for y in reversed(range(h))]
    return bitmap_header(w, h, 24) + rows_padded(rows) + and_mask(im)

masked16, masked18 = picture(16, 7), picture(18, 8)
with open("rgb24-mask.ico", "wb") as f:
    f.write(ico([(16, 16, 0, 24, rgb24(masked16)), (18, 18, 0, 24, rgb24(masked18))]))

# Palettes whose length the directory misstates: a 4-bit bitmap whose entry claims 32 colours
# (the bitmap has 16), and an 8-bit one of 20 colours whose entry says 0.
def indexed(w, h, bits, palette, index_of, masked):
    per_byte = 8 // bits
    rows = []
    for y in reversed(range(h)):
        row = bytearray((w * bits + 7) // 8)
        for x in range(w):
            row[x // per_byte] |= index_of(x, y) << (8 - bits - (x % per_byte) * bits)
        rows.append(bytes(row))
    mask_rows = []
    for y in reversed(range(h)):
        row = bytearray((w + 7) // 8)
        for x in range(w):
            if masked(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(row))
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    used = len(palette) if len(palette) != 1 << bits else 0
    return (bitmap_header(w, h, bits, used) + colours + rows_padded(rows) + rows_padded(mask_rows))

palette16 = [(i * 16, 255 - i * 16, (i * 37) & 255) for i in range(16)]
palette20 = [(i * 12, (i * 50) & 255, 255 - i * 12) for i in range(20)]
four = indexed(16, 16, 4, palette16, lambda x, y: (x + y) % 16, lambda x, y: x == y)
eight = indexed(16, 16, 8, palette20, lambda x, y: (x * 3 + y) % 20, lambda x, y: y == 0)
with open("palette-count.ico", "wb") as f:
    f.write(ico([(16, 16, 32, 4, four), (16, 16, 0, 8, eight)]))
