"""Drawings on a pixel grid: every shape is a set of whole pixels, so nothing is blurred.

Small drawings of the artwork (16 and 32 pixels) are made of these: a shape is a set of (x, y)
pixels, painted in order with a colour or a vertical gradient, and written as runs of whole
pixels. Drawn at their own size every edge falls on a pixel edge; drawn at twice their size
every pixel becomes a 2 x 2 block.
"""


def rect(x, y, w, h):
    return {(i, j) for i in range(x, x + w) for j in range(y, y + h)}


def rounded(x, y, w, h, cuts=1):
    """A rectangle whose corners are cut in steps: `cuts` pixels along the first row, one fewer
    on the next, and so on. `cuts` is one number or four (top-left, top-right, bottom-right,
    bottom-left)."""
    tl, tr, br, bl = cuts if isinstance(cuts, (tuple, list)) else (cuts,) * 4
    s = rect(x, y, w, h)
    for k in range(max(tl, tr, br, bl)):
        for i in range(tl - k):
            s.discard((x + i, y + k))
        for i in range(tr - k):
            s.discard((x + w - 1 - i, y + k))
        for i in range(br - k):
            s.discard((x + w - 1 - i, y + h - 1 - k))
        for i in range(bl - k):
            s.discard((x + i, y + h - 1 - k))
    return s


def poly(points, n):
    """The pixels whose centres lie inside the polygon (even-odd)."""
    out = set()
    for y in range(n):
        cy = y + 0.5
        xs = []
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 <= cy < y1) or (y1 <= cy < y0):
                xs.append(x0 + (cy - y0) * (x1 - x0) / (y1 - y0))
        xs.sort()
        for a, b in zip(xs[::2], xs[1::2]):
            for x in range(n):
                if a <= x + 0.5 < b:
                    out.add((x, y))
    return out


def edge(s):
    """The pixels of `s` beside a pixel outside it (left, right, above or below): a one-pixel
    outline that turns corners in diagonal steps."""
    return {(x, y) for (x, y) in s
            if not {(x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)} <= s}


def inside(s):
    return s - edge(s)


def shifted(s, dx, dy):
    return {(x + dx, y + dy) for (x, y) in s}


def runs(s):
    """SVG path data of the set as horizontal runs of whole pixels."""
    out = []
    for y in sorted({y for _, y in s}):
        xs = sorted(x for x, yy in s if yy == y)
        start = prev = xs[0]
        for x in xs[1:] + [None]:
            if x is not None and x == prev + 1:
                prev = x
                continue
            out.append(f"M{start},{y}h{prev - start + 1}v1h-{prev - start + 1}z")
            if x is not None:
                start = prev = x
    return "".join(out)


class Grid:
    """One drawing of n x n pixels."""

    def __init__(self, n):
        self.n = n
        self.defs = []
        self.body = []

    def clip(self, s):
        return {(x, y) for (x, y) in s if 0 <= x < self.n and 0 <= y < self.n}

    def paint(self, s, fill, opacity=1.0, id_=None):
        """Paints the pixels of `s` with a colour ("#RRGGBB") or a vertical gradient
        ("#top", "#bottom") spread over the set's own rows."""
        s = self.clip(s)
        if not s:
            return
        if isinstance(fill, tuple):
            gid = f"g{len(self.defs)}"
            top = min(y for _, y in s)
            bottom = max(y for _, y in s) + 1
            self.defs.append(f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="0" y1="{top}" '
                             f'x2="0" y2="{bottom}"><stop offset="0" stop-color="{fill[0]}"/>'
                             f'<stop offset="1" stop-color="{fill[1]}"/></linearGradient>')
            fill = f"url(#{gid})"
        attrs = f' id="{id_}"' if id_ else ""
        if opacity != 1.0:
            attrs += f' fill-opacity="{opacity}"'
        self.body.append(f'<path{attrs} d="{runs(s)}" fill="{fill}"/>')

    def text(self, title):
        n = self.n
        defs = f"<defs>\n" + "\n".join(self.defs) + "\n</defs>\n" if self.defs else ""
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                f'<svg xmlns="http://www.w3.org/2000/svg" width="{n}" height="{n}" viewBox="0 0 {n} {n}">\n'
                f"<title>{title} ({n} pixels)</title>\n" + defs + "\n".join(self.body) + "\n</svg>\n")


def mask_of(n, face):
    """The mask drawing of a face: opaque black everywhere except the face's pixels."""
    g = Grid(n)
    g.paint(rect(0, 0, n, n) - face, "#000")
    return g
