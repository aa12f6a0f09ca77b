"""Small helpers for writing SVG that the game's reader (nanosvg inside SDL2_image) draws as meant.

Only the subset nanosvg understands is produced: paths and basic shapes, transforms, solid fills and
strokes with fill-opacity / stroke-opacity, and linear / radial gradients in userSpaceOnUse units.
Clipping is done here in Python (convex polygons), lettering is drawn as stroked paths.
"""

import math


def n(v):
    """A number written short: two decimals at most, no trailing zeros."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{n(x)},{n(y)}" for x, y in points)


# ---------------------------------------------------------------------------------------------
# Colours


def hex_to_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def rgb_to_hex(rgb):
    return "#" + "".join(f"{max(0, min(255, round(c))):02x}" for c in rgb)


def mix(a, b, t):
    """Colour between a and b: t = 0 gives a, t = 1 gives b."""
    ra, rb = hex_to_rgb(a), hex_to_rgb(b)
    return rgb_to_hex(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


def shade(c, t):
    """Darker and a little warmer, for outlines and creases that should not look grey."""
    return mix(mix(c, "#000000", t), "#7a3050", t * 0.35)


# ---------------------------------------------------------------------------------------------
# Documents


class Doc:
    """One SVG file: its size, its gradient definitions and its body."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._ids = 0

    def uid(self, stem="g"):
        self._ids += 1
        return f"{stem}{self._ids}"

    def linear(self, x1, y1, x2, y2, stops):
        """A linear gradient in user space; stops are (offset, colour) or (offset, colour, opacity)."""
        gid = self.uid("lg")
        self.defs.append(
            f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="{n(x1)}" y1="{n(y1)}" '
            f'x2="{n(x2)}" y2="{n(y2)}">{_stops(stops)}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, cx, cy, r, stops, fx=None, fy=None):
        gid = self.uid("rg")
        focus = f' fx="{n(fx)}" fy="{n(fy)}"' if fx is not None else ""
        self.defs.append(
            f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" cx="{n(cx)}" cy="{n(cy)}" '
            f'r="{n(r)}"{focus}>{_stops(stops)}</radialGradient>')
        return f"url(#{gid})"

    def add(self, *parts):
        for p in parts:
            if p:
                self.body.append(p)

    def text(self):
        defs = f"<defs>{''.join(self.defs)}</defs>\n" if self.defs else ""
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{n(self.w)}" height="{n(self.h)}" '
                f'viewBox="0 0 {n(self.w)} {n(self.h)}">\n{defs}' + "\n".join(self.body) + "\n</svg>\n")


def _stops(stops):
    out = []
    for s in stops:
        off, col = s[0], s[1]
        op = f' stop-opacity="{n(s[2])}"' if len(s) > 2 else ""
        out.append(f'<stop offset="{n(off)}" stop-color="{col}"{op}/>')
    return "".join(out)


def paint(fill=None, stroke=None, sw=None, fo=None, so=None, cap=None, join=None):
    a = []
    a.append(f'fill="{fill}"' if fill else 'fill="none"')
    if fo is not None and fo < 1:
        a.append(f'fill-opacity="{n(fo)}"')
    if stroke:
        a.append(f'stroke="{stroke}" stroke-width="{n(sw or 1)}"')
        if so is not None and so < 1:
            a.append(f'stroke-opacity="{n(so)}"')
        if cap:
            a.append(f'stroke-linecap="{cap}"')
        if join:
            a.append(f'stroke-linejoin="{join}"')
    return " ".join(a)


def circle(cx, cy, r, **kw):
    return f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" {paint(**kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return f'<ellipse cx="{n(cx)}" cy="{n(cy)}" rx="{n(rx)}" ry="{n(ry)}" {paint(**kw)}/>'


def rect(x, y, w, h, r=0, **kw):
    rr = f' rx="{n(r)}" ry="{n(r)}"' if r else ""
    return f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}"{rr} {paint(**kw)}/>'


def path(d, **kw):
    return f'<path d="{d}" {paint(**kw)}/>'


def poly(points, closed=True, **kw):
    if len(points) < 2:
        return ""
    tag = "polygon" if closed else "polyline"
    return f'<{tag} points="{pts(points)}" {paint(**kw)}/>'


def group(content, transform=None):
    if isinstance(content, (list, tuple)):
        content = "\n".join(c for c in content if c)
    t = f' transform="{transform}"' if transform else ""
    return f"<g{t}>\n{content}\n</g>"


# ---------------------------------------------------------------------------------------------
# Geometry: polygons sampled from curves, so that they can be clipped and tested here.


def arc_pts(cx, cy, rx, ry, a0, a1, steps=24):
    """Points on an ellipse from angle a0 to a1 (degrees, 0 = +x, 90 = +y, i.e. down)."""
    out = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return out


def quad_pts(p0, p1, p2, steps=16):
    out = []
    for i in range(steps + 1):
        t = i / steps
        out.append(((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0],
                    (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1]))
    return out


def cubic_pts(p0, p1, p2, p3, steps=20):
    out = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return out


def circle_pts(cx, cy, r, steps=28):
    return arc_pts(cx, cy, r, r, 0, 360, steps)[:-1]


def rounded_rect_pts(x, y, w, h, r, steps=6):
    out = []
    out += arc_pts(x + w - r, y + r, r, r, -90, 0, steps)
    out += arc_pts(x + w - r, y + h - r, r, r, 0, 90, steps)
    out += arc_pts(x + r, y + h - r, r, r, 90, 180, steps)
    out += arc_pts(x + r, y + r, r, r, 180, 270, steps)
    return out


def star_pts(cx, cy, ro, ri, k=5, rot=-90):
    out = []
    for i in range(2 * k):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / k)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def heart_pts(cx, cy, s, steps=48):
    """A heart about 2s wide, centred on (cx, cy)."""
    out = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        out.append((cx + x * s / 16, cy - (y + 2) * s / 16))
    return out


def transform_pts(points, dx=0, dy=0, rot=0, sx=1, sy=None, ox=0, oy=0):
    """Scale and rotate around (ox, oy), then move by (dx, dy)."""
    sy = sx if sy is None else sy
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    out = []
    for x, y in points:
        x, y = (x - ox) * sx, (y - oy) * sy
        out.append((ox + x * c - y * s + dx, oy + x * s + y * c + dy))
    return out


def clip_convex(subject, clip):
    """Sutherland-Hodgman: the part of polygon `subject` inside the convex polygon `clip`."""
    def inside(p, a, b, sign):
        return sign * ((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) >= 0

    def cross_pt(p, q, a, b):
        x1, y1, x2, y2 = p[0], p[1], q[0], q[1]
        x3, y3, x4, y4 = a[0], a[1], b[0], b[1]
        den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
        if abs(den) < 1e-9:
            return q
        t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den
        return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))

    sign = 1 if polygon_area(clip) > 0 else -1
    out = list(subject)
    for i in range(len(clip)):
        a, b = clip[i], clip[(i + 1) % len(clip)]
        inp, out = out, []
        if not inp:
            break
        prev = inp[-1]
        for cur in inp:
            if inside(cur, a, b, sign):
                if not inside(prev, a, b, sign):
                    out.append(cross_pt(prev, cur, a, b))
                out.append(cur)
            elif inside(prev, a, b, sign):
                out.append(cross_pt(prev, cur, a, b))
            prev = cur
    return out


def polygon_area(p):
    return 0.5 * sum(p[i][0] * p[(i + 1) % len(p)][1] - p[(i + 1) % len(p)][0] * p[i][1]
                     for i in range(len(p)))


def point_in(p, poly_):
    x, y = p
    inside = False
    j = len(poly_) - 1
    for i in range(len(poly_)):
        xi, yi = poly_[i]
        xj, yj = poly_[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi + 1e-12) + xi:
            inside = not inside
        j = i
    return inside


def inset_ok(points, shape):
    return all(point_in(p, shape) for p in points)


def bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


# ---------------------------------------------------------------------------------------------
# Lettering: a rounded single-stroke alphabet on a 4 x 6 grid, drawn with round caps and joins.

GLYPHS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "B": [[(0, 6), (0, 0), (2.7, 0), (3.6, 0.8), (3.6, 2.2), (2.7, 3), (0, 3)],
          [(2.7, 3), (4, 3.9), (4, 5.1), (3.1, 6), (0, 6)]],
    "C": [[(4, 1), (3, 0), (1.1, 0), (0, 1.2), (0, 4.8), (1.1, 6), (3, 6), (4, 5)]],
    "D": [[(0, 0), (0, 6), (2.3, 6), (4, 4.4), (4, 1.6), (2.3, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 1), (3, 0), (1.1, 0), (0, 1.2), (0, 4.8), (1.1, 6), (3, 6), (4, 5), (4, 3.4), (2.3, 3.4)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(0.9, 0), (3.1, 0)], [(0.9, 6), (3.1, 6)]],
    "J": [[(4, 0), (4, 4.6), (2.8, 6), (1.2, 6), (0, 4.6)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.6)], [(1.4, 2.5), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3.6), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(1.2, 0), (2.8, 0), (4, 1.3), (4, 4.7), (2.8, 6), (1.2, 6), (0, 4.7), (0, 1.3), (1.2, 0)]],
    "P": [[(0, 6), (0, 0), (2.8, 0), (4, 1.1), (4, 2.4), (2.8, 3.5), (0, 3.5)]],
    "Q": [[(1.2, 0), (2.8, 0), (4, 1.3), (4, 4.7), (2.8, 6), (1.2, 6), (0, 4.7), (0, 1.3), (1.2, 0)],
          [(2.6, 4.4), (4.2, 6.2)]],
    "R": [[(0, 6), (0, 0), (2.8, 0), (4, 1.1), (4, 2.4), (2.8, 3.5), (0, 3.5)], [(2.2, 3.5), (4, 6)]],
    "S": [[(4, 0.9), (3, 0), (1, 0), (0, 1), (0, 2), (1, 2.9), (3, 3.1), (4, 4), (4, 5), (3, 6), (1, 6),
           (0, 5.1)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 4.7), (1.2, 6), (2.8, 6), (4, 4.7), (4, 0)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 2.4), (3, 6), (4, 0)]],
    "X": [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "Z": [[(0, 0), (4, 0), (0, 6), (4, 6)]],
    "0": [[(1.2, 0), (2.8, 0), (4, 1.3), (4, 4.7), (2.8, 6), (1.2, 6), (0, 4.7), (0, 1.3), (1.2, 0)]],
    "1": [[(0.9, 1.1), (2.2, 0), (2.2, 6)], [(1, 6), (3.4, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2.2), (0, 6), (4, 6)]],
    "3": [[(0, 0.8), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1.6, 3)],
          [(3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5.2)]],
    "4": [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]],
    "5": [[(4, 0), (0.4, 0), (0, 2.8), (2.8, 2.6), (4, 3.6), (4, 5), (3, 6), (1, 6), (0, 5.2)]],
    "6": [[(3.6, 0), (2, 0), (0, 2.4), (0, 4.8), (1.2, 6), (2.8, 6), (4, 4.8), (4, 3.8), (2.8, 2.8),
           (1.2, 2.8), (0, 3.8)]],
    "7": [[(0, 0), (4, 0), (1.6, 6)]],
    "8": [[(2, 3), (0.6, 2.2), (0.6, 0.9), (1.4, 0), (2.6, 0), (3.4, 0.9), (3.4, 2.2), (2, 3), (0, 4.1),
           (0, 5), (1, 6), (3, 6), (4, 5), (4, 4.1), (2, 3)]],
    "9": [[(4, 2.2), (2.8, 3.2), (1.2, 3.2), (0, 2.2), (0, 1.2), (1.2, 0), (2.8, 0), (4, 1.2), (4, 3.6),
           (2, 6), (0.4, 6)]],
    "!": [[(2, 0), (2, 4.1)], [(2, 5.8), (2, 6)]],
    "?": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (2, 3.3), (2, 4.1)], [(2, 5.8), (2, 6)]],
    "-": [[(0.6, 3.2), (3.4, 3.2)]],
    ".": [[(2, 5.8), (2, 6)]],
    "'": [[(2, 0), (2, 1.6)]],
    "&": [[(4, 6), (0.8, 2.2), (0.8, 0.9), (1.6, 0), (2.6, 0), (3.2, 0.8), (3.2, 1.8), (0, 4), (0, 5.1),
           (1, 6), (2.6, 6), (4, 4)]],
    "+": [[(0.6, 3), (3.4, 3)], [(2, 1.6), (2, 4.4)]],
    " ": [],
}
GAP = 1.7  # grid units between letters


def text_width(s, size):
    k = size / 6
    return (len(s) * 4 + (len(s) - 1) * GAP) * k if s else 0


def text_path(s, x, y, size):
    """Path data for `s` with its top-left corner at (x, y) and cap height `size`."""
    k = size / 6
    d = []
    for i, ch in enumerate(s.upper()):
        ox = x + i * (4 + GAP) * k
        for line in GLYPHS.get(ch, []):
            d.append("M" + " L".join(f"{n(ox + px * k)},{n(y + py * k)}" for px, py in line))
    return " ".join(d)


def lettering(s, cx, cy, size, fill="#ffffff", outline=None, ow=None, weight=0.22, shadow=True,
              shine=True):
    """Bubbly caption centred on (cx, cy): soft shadow, outline pass, fill pass and a thin shine."""
    w = text_width(s, size)
    x, y = cx - w / 2, cy - size / 2
    sw = size * weight
    out = []
    if shadow:
        d = text_path(s, x + size * 0.05, y + size * 0.09, size)
        out.append(path(d, stroke="#5a2a4a", sw=sw + (ow or sw * 0.9), so=0.22, cap="round", join="round"))
    d = text_path(s, x, y, size)
    if outline:
        out.append(path(d, stroke=outline, sw=sw + (ow or sw * 0.9), cap="round", join="round"))
    out.append(path(d, stroke=fill, sw=sw, cap="round", join="round"))
    if shine:
        ds = text_path(s, x - sw * 0.12, y - sw * 0.16, size)
        out.append(path(ds, stroke="#ffffff", sw=sw * 0.28, so=0.45, cap="round", join="round"))
    return "\n".join(out)
