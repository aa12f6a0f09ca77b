"""Everything drawn on a nail: shapes, polish, printed designs, patterns, art, stones, stickers, rings.

Every nail picture shares one canvas, NAIL_W x NAIL_H, with the nail pointing up and the cuticle at
the bottom, so one transform per finger (skin/nails.json, finger/nail.json) places any of them.
"""

import math

from svgkit import (arc_pts, circle, circle_pts, clip_convex, cubic_pts, darken, ellipse, group,
                    heart_pts, inset_ok, lighten, mix, path, poly, quad_pts, rect, rounded_rect_pts,
                    shade, star_pts, transform_pts, n)

NAIL_W, NAIL_H = 200, 320
CX = 100


def _bottom():
    # The cuticle edge bulges towards the finger's base.
    return quad_pts((180, 268), (100, 340), (20, 268), 14)[1:-1]


def _mirror(left):
    """Right half from the left half (reversed), for symmetric shapes."""
    return [(2 * CX - x, y) for x, y in reversed(left)]


def shape_round():
    return [(20, 268)] + arc_pts(100, 170, 80, 80, 180, 360, 28) + [(180, 268)] + _bottom()


def shape_square():
    return ([(20, 268)] + arc_pts(40, 72, 20, 20, 180, 270, 6) + arc_pts(160, 72, 20, 20, 270, 360, 6)
            + [(180, 268)] + _bottom())


def shape_almond():
    left = [(20, 268)] + cubic_pts((20, 200), (20, 92), (68, 24), (100, 18), 18)
    return left + _mirror(left)[1:] + _bottom()


def shape_stiletto():
    left = [(20, 268)] + cubic_pts((20, 226), (22, 130), (78, 34), (100, 4), 18)
    return left + _mirror(left)[1:] + _bottom()


def shape_oval():
    return [(20, 268)] + arc_pts(100, 180, 80, 130, 180, 360, 30) + [(180, 268)] + _bottom()


def shape_coffin():
    left = [(20, 268), (20, 226), (56, 56)] + arc_pts(68, 56, 10, 10, 190, 270, 4)
    return left + _mirror(left) + _bottom()


def shape_squoval():
    return ([(20, 268)] + arc_pts(66, 108, 46, 46, 180, 270, 10) + arc_pts(134, 108, 46, 46, 270, 360, 10)
            + [(180, 268)] + _bottom())


def shape_ballerina():
    left = [(20, 268)] + cubic_pts((20, 232), (24, 150), (46, 50), (64, 16), 14) + [(72, 10)]
    return left + _mirror(left) + _bottom()


def shape_lipstick():
    top = cubic_pts((20, 150), (28, 96), (112, 40), (166, 38), 18) + arc_pts(166, 52, 14, 14, 270, 360, 5)
    return [(20, 268)] + top + [(180, 268)] + _bottom()


def shape_edge():
    return [(20, 268), (20, 140), (44, 72), (92, 18), (108, 18), (156, 72), (180, 140), (180, 268)] + _bottom()


SHAPES = [
    ("round", shape_round), ("square", shape_square), ("almond", shape_almond),
    ("stiletto", shape_stiletto), ("oval", shape_oval), ("coffin", shape_coffin),
    ("squoval", shape_squoval), ("ballerina", shape_ballerina), ("lipstick", shape_lipstick),
    ("edge", shape_edge),
]

# The default nail outline: the close-up polish, patterns and painted nails are drawn on it.
DEFAULT_SHAPE = shape_round

# Twenty polish colours: name and hex.
POLISH = [
    ("Rose", "#f4a7b9"), ("Coral", "#ff8a80"), ("Peach", "#ffbe98"), ("Butter", "#ffe08a"),
    ("Mint", "#a8e6cf"), ("Sky", "#9ad0f5"), ("Lavender", "#c3b1e1"), ("Lilac", "#d9a7e0"),
    ("Bubblegum", "#ff9ecf"), ("Cherry", "#e0485f"), ("Tangerine", "#ffa552"), ("Lemon", "#fff176"),
    ("Sage", "#b5cda3"), ("Teal", "#5bc0be"), ("Periwinkle", "#8e9cf0"), ("Plum", "#9c5a9b"),
    ("Mocha", "#b08468"), ("Pearl", "#f4f1ec"), ("Midnight", "#3d4a7a"), ("Berry", "#b0306a"),
]

NATURAL = "#f6d3d6"


def _top_y(shape):
    return min(p[1] for p in shape)


def gloss(d, shape, strength=1.0):
    """Glossy highlights kept inside the nail: a long soft streak and a small spark."""
    top = _top_y(shape)
    out = []
    streak = rounded_rect_pts(38, top + 34, 22, 230 - top, 11, 5)
    s = clip_convex(streak, shape)
    fill = d.linear(0, top + 30, 0, 270, [(0, "#ffffff", 0.75 * strength), (0.6, "#ffffff", 0.35 * strength),
                                         (1, "#ffffff", 0)])
    out.append(poly(s, fill=fill))
    spark = clip_convex(circle_pts(140, top + 52, 9, 14), shape)
    out.append(poly(spark, fill="#ffffff", fo=0.7 * strength))
    dot = clip_convex(circle_pts(126, top + 40, 4.5, 10), shape)
    out.append(poly(dot, fill="#ffffff", fo=0.55 * strength))
    return "\n".join(out)


def cuticle_shadow(shape, colour, d=None):
    band = [(0, 236), (200, 236), (200, 320), (0, 320)]
    if d is None:
        return poly(clip_convex(band, shape), fill=shade(colour, 0.35), fo=0.16)
    fill = d.linear(0, 236, 0, 300, [(0, shade(colour, 0.35), 0), (1, shade(colour, 0.35), 0.3)])
    return poly(clip_convex(band, shape), fill=fill)


def nail_base(d, shape, colour, outline=True):
    top = _top_y(shape)
    fill = d.linear(20, top, 180, 300, [(0, lighten(colour, 0.22)), (0.55, colour), (1, shade(colour, 0.1))])
    parts = []
    # A soft shadow under the nail lifts it off the finger.
    parts.append(poly(transform_pts(shape, 3, 5), fill="#5a2a4a", fo=0.14))
    parts.append(poly(shape, fill=fill))
    if outline:
        parts.append(poly(shape, stroke=shade(colour, 0.32), sw=3.2, join="round"))
    return "\n".join(parts)


def plain_nail(d, shape, colour, glossy=True):
    return "\n".join([nail_base(d, shape, colour), cuticle_shadow(shape, colour, d),
                      gloss(d, shape) if glossy else ""])


def natural_nail(d, shape=None):
    """The bare nail: pale pink bed with a lighter free edge, as on the hand before any polish."""
    shape = shape or DEFAULT_SHAPE()
    top = _top_y(shape)
    tip = clip_convex([(0, top - 5), (200, top - 5), (200, top + 50), (0, top + 58)], shape)
    return "\n".join([nail_base(d, shape, NATURAL), poly(tip, fill="#fff8f4", fo=0.85),
                      cuticle_shadow(shape, NATURAL, d), gloss(d, shape, 0.8)])


def polish_layer(d, colour):
    """The wet polish revealed under the rubbed nail: the default outline filled in the colour."""
    shape = DEFAULT_SHAPE()
    fill = d.linear(20, 90, 180, 300, [(0, lighten(colour, 0.12)), (1, shade(colour, 0.06))])
    sheen = clip_convex(rounded_rect_pts(34, 120, 132, 60, 30, 6), shape)
    return "\n".join([poly(shape, fill=fill), poly(sheen, fill="#ffffff", fo=0.12)])


def painted_nail(d, colour):
    return plain_nail(d, DEFAULT_SHAPE(), colour)


# ---------------------------------------------------------------------------------------------
# Patterns: overlays for the default nail, clipped to its outline so they never spill on the skin.

def _clipped(shapes, clip, **kw):
    out = []
    for s in shapes:
        c = clip_convex(s, clip)
        if len(c) >= 3:
            out.append(poly(c, **kw))
    return "\n".join(out)


def _dots_inside(clip, r, step, offset=0.0, margin=2):
    out = []
    row = 0
    y = 40
    while y < 310:
        x = 20 + ((row % 2) * step / 2) + offset
        while x < 190:
            c = circle_pts(x, y, r, 16)
            if inset_ok(circle_pts(x, y, r + margin, 8), clip):
                out.append(c)
            x += step
        y += step * 0.86
        row += 1
    return out


def pattern(d, idx):
    clip = DEFAULT_SHAPE()
    ink = "#6b3a5e"
    if idx == 0:  # polka dots
        dots = _dots_inside(clip, 11, 44)
        return "\n".join([_clipped([transform_pts(c, 1.5, 2) for c in dots], clip, fill=ink, fo=0.18),
                          _clipped(dots, clip, fill="#ffffff", fo=0.92)])
    if idx == 1:  # diagonal stripes
        bands = []
        for k in range(-6, 8):
            x0 = k * 44
            bands.append([(x0, 320), (x0 + 20, 320), (x0 + 20 + 230, 0), (x0 + 230, 0)])
        return "\n".join([_clipped(bands, clip, fill="#fff3c4", fo=0.9),
                          _clipped([transform_pts(b, 22, 0, sx=1) for b in bands], clip, fill="#ffffff", fo=0.35)])
    if idx == 2:  # French tip with a thin gold line under it
        tip = clip_convex([(0, 0), (200, 0), (200, 132), (100, 150), (0, 132)], clip)
        line = clip_convex(quad_pts((0, 132), (100, 168), (200, 132), 10)
                           + quad_pts((200, 140), (100, 176), (0, 140), 10), clip)
        return "\n".join([poly(tip, fill="#ffffff", fo=0.95), poly(line, fill="#e8b64c", fo=0.95)])
    if idx == 3:  # little hearts
        hearts = []
        for (x, y, s, r) in [(70, 130, 18, -15), (130, 170, 22, 12), (78, 222, 16, 8), (132, 250, 14, -10),
                             (104, 104, 12, 0)]:
            hearts.append(transform_pts(heart_pts(x, y, s), rot=r, ox=x, oy=y))
        return "\n".join([_clipped([transform_pts(h, 1.5, 2) for h in hearts], clip, fill=ink, fo=0.2),
                          _clipped(hearts, clip, fill="#ff6f91"),
                          _clipped([transform_pts(h, sx=0.35, ox=h[0][0], oy=h[0][1]) for h in hearts], clip,
                                   fill="#ffffff", fo=0.6)])
    # glitter sparkles
    out = []
    for (x, y, s) in [(64, 128, 16), (128, 150, 22), (88, 200, 12), (140, 232, 14), (62, 252, 10),
                      (108, 110, 9), (150, 196, 8), (98, 262, 8)]:
        st = star_pts(x, y, s, s * 0.32, 4, -90)
        if inset_ok(st, clip):
            out.append(poly(st, fill="#ffe9a8"))
            out.append(poly(star_pts(x, y, s * 0.5, s * 0.16, 4, -90), fill="#ffffff"))
    for (x, y) in [(80, 160), (120, 120), (150, 260), (70, 220), (118, 210), (100, 240)]:
        out.append(circle(x, y, 3, fill="#ffffff", fo=0.9))
    return "\n".join(out)


PATTERN_NAMES = ["Polka", "Stripes", "French", "Hearts", "Glitter"]


# ---------------------------------------------------------------------------------------------
# Printed nail designs: a nail shape with a print, ready for the whole hand.

DESIGNS = [
    # (shape index, base colour, print, name)
    (0, "#f7a8c4", "dots", "Candy Dots"),
    (1, "#f6ddd0", "french", "Classic French"),
    (2, "#ffc7a8", "ombre", "Sunset"),
    (3, "#cbb8ee", "stripes", "Lilac Stripes"),
    (4, "#ffd3e0", "hearts", "Sweetheart"),
    (5, "#b9ead8", "checks", "Mint Checks"),
    (6, "#a9d6f5", "daisies", "Daisy Sky"),
    (7, "#3b4478", "stars", "Starry Night"),
    (8, "#e8b98a", "leopard", "Wild Caramel"),
    (9, "#ffffff", "rainbow", "Rainbow Edge"),
]


def design_nail(d, idx):
    si, base, kind, _ = DESIGNS[idx]
    shape = SHAPES[si][1]()
    top = _top_y(shape)
    parts = [nail_base(d, shape, base)]
    if kind == "dots":
        parts.append(_clipped(_dots_inside(shape, 9, 38, 4), shape, fill="#ffffff", fo=0.95))
    elif kind == "french":
        tip = clip_convex([(0, 0), (200, 0), (200, top + 62), (100, top + 84), (0, top + 62)], shape)
        parts.append(poly(tip, fill="#ffffff"))
    elif kind == "ombre":
        fill = d.linear(0, top, 0, 290, [(0, "#ff7fa8"), (0.55, "#ffb199", 0.6), (1, "#ffe3b0", 0)])
        parts.append(poly(shape, fill=fill))
        for (x, y) in [(80, 70), (110, 96), (96, 130), (130, 150), (70, 150), (118, 60), (90, 190)]:
            if inset_ok([(x, y)], shape):
                parts.append(circle(x, y, 3.2, fill="#fff6d8"))
    elif kind == "stripes":
        bands = [[(0, y), (200, y - 40), (200, y - 24), (0, y + 16)] for y in range(60, 360, 44)]
        parts.append(_clipped(bands, shape, fill="#ffffff", fo=0.9))
    elif kind == "hearts":
        for (x, y, s) in [(72, 150, 15), (128, 120, 13), (118, 200, 17), (70, 230, 12), (100, 96, 9)]:
            h = heart_pts(x, y, s)
            if inset_ok(h, shape):
                parts.append(poly(h, fill="#ff5c8a"))
    elif kind == "checks":
        cells = []
        for r in range(0, 9):
            for c in range(0, 6):
                if (r + c) % 2 == 0:
                    cells.append([(c * 36, r * 36), (c * 36 + 36, r * 36), (c * 36 + 36, r * 36 + 36),
                                  (c * 36, r * 36 + 36)])
        parts.append(_clipped(cells, shape, fill="#ffffff", fo=0.85))
    elif kind == "daisies":
        for (x, y, s) in [(74, 130, 1.0), (128, 190, 1.2), (80, 240, 0.8), (130, 110, 0.7)]:
            fl = _daisy(x, y, 20 * s)
            if all(inset_ok(p, shape) for p in fl[0]):
                parts += [poly(p, fill="#ffffff") for p in fl[0]]
                parts.append(circle(x, y, 6 * s, fill="#ffd45e"))
    elif kind == "stars":
        for (x, y, s) in [(70, 120, 12), (130, 150, 16), (90, 200, 9), (134, 236, 10), (70, 250, 7),
                          (112, 96, 7)]:
            st = star_pts(x, y, s, s * 0.45)
            if inset_ok(st, shape):
                parts.append(poly(st, fill="#ffe27a"))
        for (x, y) in [(100, 140), (60, 180), (150, 200), (110, 270), (86, 74)]:
            if inset_ok([(x, y)], shape):
                parts.append(circle(x, y, 2.5, fill="#ffffff"))
    elif kind == "leopard":
        for (x, y, r) in [(60, 90, 12), (120, 76, 10), (90, 140, 14), (146, 140, 11), (56, 190, 12),
                          (120, 208, 13), (84, 250, 10), (150, 254, 9), (40, 130, 8)]:
            spot = transform_pts(circle_pts(x, y, r, 14), sy=0.8, ox=x, oy=y)
            parts.append(_clipped([spot], shape, fill="#6b4226"))
            inner = transform_pts(circle_pts(x, y, r * 0.5, 10), sy=0.8, ox=x, oy=y)
            parts.append(_clipped([inner], shape, fill="#c98d57"))
    elif kind == "rainbow":
        cols = ["#ff8fa3", "#ffb98a", "#ffe38a", "#a8e6b8", "#9ad0f5", "#c3b1e1"]
        for i, c in enumerate(cols):
            y0 = top + i * (280 - top) / len(cols)
            band = [(0, y0), (200, y0), (200, y0 + (280 - top) / len(cols) + 1), (0, y0 + (280 - top) / len(cols) + 1)]
            parts.append(_clipped([band], shape, fill=c))
        parts.append(poly([(100, top + 4), (104, 150), (96, 150)], fill="#ffffff", fo=0.55))
    parts.append(cuticle_shadow(shape, base, d))
    parts.append(gloss(d, shape))
    parts.append(poly(shape, stroke=shade(base if kind != "rainbow" else "#c3b1e1", 0.3), sw=3, join="round"))
    return "\n".join(parts)


def _daisy(x, y, r):
    petals = []
    for k in range(8):
        a = k * 45
        petal = transform_pts(circle_pts(x, y - r * 0.62, r * 0.34, 12), sy=1.5, ox=x, oy=y - r * 0.62)
        petals.append(transform_pts(petal, rot=a, ox=x, oy=y))
    return petals, (x, y)


# ---------------------------------------------------------------------------------------------
# Art motifs: small paintings for the middle of the nail.

ART_NAMES = ["Flower", "Heart", "Star", "Butterfly", "Cherries", "Leaves", "Moon", "Rainbow", "Bow",
             "Daisy", "Strawberry", "Cloud", "Sparkles", "Tulip"]

INK = "#6b3a5e"


def _outlined(points, fill, ink=INK, sw=3):
    return "\n".join([poly(transform_pts(points, 2, 3), fill="#5a2a4a", fo=0.16),
                      poly(points, fill=fill, stroke=ink, sw=sw, join="round")])


def art(d, idx):
    x, y = 100, 180  # the middle of the nail bed
    k = ART_NAMES[idx]
    out = []
    if k == "Flower":
        for a in range(0, 360, 72):
            petal = transform_pts(circle_pts(x, y - 26, 18, 16), sy=1.25, ox=x, oy=y - 26)
            out.append(_outlined(transform_pts(petal, rot=a, ox=x, oy=y), "#ff9ec4"))
        out.append(_outlined(circle_pts(x, y, 13, 16), "#ffd45e"))
        out.append(circle(x - 4, y - 4, 4, fill="#ffffff", fo=0.8))
    elif k == "Heart":
        h = heart_pts(x, y, 42)
        out.append(_outlined(h, d.linear(60, 140, 140, 220, [(0, "#ff8fb1"), (1, "#ff4f7b")])))
        out.append(ellipse(x - 16, y - 14, 9, 6, fill="#ffffff", fo=0.7))
    elif k == "Star":
        st = star_pts(x, y, 46, 20)
        out.append(_outlined(st, d.linear(60, 140, 140, 220, [(0, "#fff2a0"), (1, "#ffc94d")])))
        out.append(ellipse(x - 8, y - 14, 6, 4, fill="#ffffff", fo=0.8))
    elif k == "Butterfly":
        for side in (-1, 1):
            up = transform_pts(circle_pts(x + side * 26, y - 16, 24, 18), sy=1.1, ox=x + side * 26, oy=y - 16)
            lo = circle_pts(x + side * 20, y + 20, 16, 16)
            out.append(_outlined(up, "#b9a2f0"))
            out.append(_outlined(lo, "#ffa8d2"))
            out.append(circle(x + side * 28, y - 18, 7, fill="#ffffff", fo=0.75))
        out.append(path(f"M{n(x)},{n(y - 30)} L{n(x)},{n(y + 30)}", stroke=INK, sw=7, cap="round"))
        out.append(path(f"M{n(x)},{n(y - 30)} Q{n(x - 6)},{n(y - 48)} {n(x - 16)},{n(y - 50)} "
                        f"M{n(x)},{n(y - 30)} Q{n(x + 6)},{n(y - 48)} {n(x + 16)},{n(y - 50)}",
                        stroke=INK, sw=3, cap="round"))
    elif k == "Cherries":
        out.append(path(f"M{n(x - 22)},{n(y + 10)} Q{n(x - 8)},{n(y - 40)} {n(x + 10)},{n(y - 52)} "
                        f"M{n(x + 22)},{n(y + 14)} Q{n(x + 16)},{n(y - 24)} {n(x + 10)},{n(y - 52)}",
                        stroke="#5c8a4a", sw=4, cap="round"))
        out.append(_outlined(transform_pts(circle_pts(x + 22, y - 56, 12, 12), sy=0.55, rot=-30,
                                           ox=x + 22, oy=y - 56), "#8fd18a"))
        for cx_, cy_ in ((x - 22, y + 22), (x + 22, y + 26)):
            out.append(_outlined(circle_pts(cx_, cy_, 19, 20), "#ff5a72"))
            out.append(circle(cx_ - 6, cy_ - 7, 5, fill="#ffffff", fo=0.8))
    elif k == "Leaves":
        out.append(path(f"M{n(x)},{n(y + 54)} Q{n(x - 4)},{n(y)} {n(x + 4)},{n(y - 56)}",
                        stroke="#5c8a4a", sw=4, cap="round"))
        for i, (dy, side) in enumerate([(34, -1), (14, 1), (-8, -1), (-30, 1), (-50, -1)]):
            leaf = transform_pts(circle_pts(x + side * 16, y + dy, 13, 14), sx=1.5, sy=0.7, ox=x + side * 16,
                                 oy=y + dy)
            leaf = transform_pts(leaf, rot=-side * 30, ox=x, oy=y + dy)
            out.append(_outlined(leaf, "#9fe0a0" if i % 2 else "#7ccf92"))
    elif k == "Moon":
        outer = arc_pts(x, y, 44, 44, 60, 300, 24)
        inner = list(reversed(arc_pts(x + 18, y - 6, 34, 34, 76, 284, 20)))
        out.append(_outlined(outer + inner, "#ffe27a"))
        for (sx_, sy_, s) in [(x + 30, y - 34, 9), (x + 36, y + 10, 6)]:
            out.append(poly(star_pts(sx_, sy_, s, s * 0.4, 4), fill="#ffffff"))
    elif k == "Rainbow":
        cols = ["#ff8fa3", "#ffc08a", "#fff08a", "#9fe0b0", "#9ad0f5"]
        for i, c in enumerate(cols):
            r = 46 - i * 8
            out.append(path(f"M{n(x - r)},{n(y + 10)} A{n(r)},{n(r)} 0 0 1 {n(x + r)},{n(y + 10)}",
                            stroke=c, sw=8.5, cap="round"))
        for cx_ in (x - 40, x + 40):
            out.append(_outlined(circle_pts(cx_ - 6, y + 16, 10, 12) + circle_pts(cx_ + 6, y + 14, 12, 12)[6:],
                                 "#ffffff", sw=2.5))
    elif k == "Bow":
        for side in (-1, 1):
            loop = [(x, y), (x + side * 44, y - 28), (x + side * 50, y - 4), (x + side * 44, y + 22)]
            out.append(_outlined(loop, "#ff8fb8"))
            tail = [(x, y), (x + side * 12, y + 46), (x + side * 26, y + 40)]
            out.append(_outlined(tail, "#ff7aa8"))
        out.append(_outlined(circle_pts(x, y, 11, 14), "#ff6f9c"))
    elif k == "Daisy":
        petals, _ = _daisy(x, y, 50)
        for p in petals:
            out.append(_outlined(p, "#ffffff", sw=2.5))
        out.append(_outlined(circle_pts(x, y, 14, 16), "#ffcf4d"))
    elif k == "Strawberry":
        berry = cubic_pts((x, y + 46), (x - 56, y + 10), (x - 40, y - 36), (x, y - 30), 14) + \
            cubic_pts((x, y - 30), (x + 40, y - 36), (x + 56, y + 10), (x, y + 46), 14)[1:]
        out.append(_outlined(berry, d.linear(x, y - 30, x, y + 46, [(0, "#ff6b81"), (1, "#e8405a")])))
        for (sx_, sy_) in [(-16, -10), (0, -4), (16, -10), (-10, 12), (10, 12), (0, 28), (-22, 6), (22, 6)]:
            out.append(ellipse(x + sx_, y + sy_, 2.6, 3.6, fill="#fff1a8"))
        leaves = star_pts(x, y - 32, 22, 8, 5, -90)
        out.append(_outlined(transform_pts(leaves, sy=0.5, ox=x, oy=y - 32), "#7ccf72"))
    elif k == "Cloud":
        c = []
        for (cx_, cy_, r) in [(x - 28, y + 8, 20), (x - 6, y - 12, 26), (x + 22, y - 2, 22), (x + 34, y + 14, 14)]:
            c.append(circle(cx_ + 2, cy_ + 3, r + 1.5, fill=INK))
        c.append(rect(x - 48, y + 4, 96, 26, 13, fill=INK))
        for (cx_, cy_, r) in [(x - 28, y + 8, 20), (x - 6, y - 12, 26), (x + 22, y - 2, 22), (x + 34, y + 14, 14)]:
            c.append(circle(cx_, cy_, r, fill="#ffffff"))
        c.append(rect(x - 46, y + 6, 92, 21, 10.5, fill="#ffffff"))
        c.append(circle(x - 14, y + 6, 3, fill=INK))
        c.append(circle(x + 12, y + 6, 3, fill=INK))
        c.append(ellipse(x - 22, y + 14, 6, 3.5, fill="#ffb3c7"))
        c.append(ellipse(x + 20, y + 14, 6, 3.5, fill="#ffb3c7"))
        c.append(path(f"M{n(x - 5)},{n(y + 12)} Q{n(x - 1)},{n(y + 17)} {n(x + 3)},{n(y + 12)}", stroke=INK,
                      sw=2.4, cap="round"))
        out += c
    elif k == "Sparkles":
        for (sx_, sy_, s, col) in [(x - 12, y - 6, 38, "#fff0a0"), (x + 30, y - 40, 18, "#ffffff"),
                                   (x + 28, y + 34, 14, "#ffd1e8"), (x - 34, y + 40, 10, "#ffffff")]:
            out.append(_outlined(star_pts(sx_, sy_, s, s * 0.28, 4), col, sw=2.5))
    elif k == "Tulip":
        out.append(path(f"M{n(x)},{n(y + 56)} L{n(x)},{n(y)}", stroke="#5c8a4a", sw=5, cap="round"))
        leaf = [(x, y + 50), (x - 30, y + 14), (x - 4, y + 30)]
        out.append(_outlined(leaf, "#7ccf92"))
        cup = [(x - 30, y - 42), (x - 15, y - 26), (x, y - 46), (x + 15, y - 26), (x + 30, y - 42)] + \
            cubic_pts((x + 30, y - 42), (x + 34, y - 6), (x + 18, y + 4), (x, y + 4), 10) + \
            cubic_pts((x, y + 4), (x - 18, y + 4), (x - 34, y - 6), (x - 30, y - 42), 10)[1:]
        out.append(_outlined(cup, d.linear(x, y - 46, x, y + 4, [(0, "#ff9ec4"), (1, "#ff6f9c")])))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# Stones: faceted gems with a sparkle, drawn near the cuticle end of the nail.

STONES = [
    ("Crystal", "#e8f4ff", "round"), ("Pink Diamond", "#ffb3d1", "heart"), ("Aqua Drop", "#8fe3e8", "drop"),
    ("Sapphire", "#6f8ff2", "square"), ("Emerald", "#5fd39a", "marquise"), ("Topaz Star", "#ffd36b", "star"),
    ("Pearl", "#fff8f0", "pearl"), ("Ruby", "#ef4f6d", "triangle"), ("Amethyst", "#b58af0", "oval"),
    ("Peridot", "#c4e86b", "hexagon"), ("Rose Quartz", "#f7c1c9", "emerald"), ("Blossom", "#ffc1dc", "cluster"),
]


def lens_pts(cx, cy, r, off, steps=8):
    """A pointed lens (marquise), tall: two arcs of radius r whose centres sit off to the sides."""
    t = math.degrees(math.acos(off / r))
    return arc_pts(cx + off, cy, r, r, 180 - t, 180 + t, steps)[:-1] + arc_pts(cx - off, cy, r, r, -t, t, steps)[:-1]


def _gem(d, outline, colour, cx, cy):
    """A cut stone: rim, table facet and triangular facets from the outline to the table."""
    out = [poly(transform_pts(outline, 2.5, 4), fill="#5a2a4a", fo=0.2)]
    base = d.linear(cx - 40, cy - 40, cx + 40, cy + 40, [(0, lighten(colour, 0.55)), (0.5, colour),
                                                          (1, shade(colour, 0.3))])
    out.append(poly(outline, fill=base, stroke=shade(colour, 0.45), sw=2.5, join="round"))
    table = transform_pts(outline, sx=0.5, ox=cx, oy=cy)
    for i in range(len(outline)):
        j = (i + 1) % len(outline)
        tri = [outline[i], outline[j], table[j], table[i]]
        a = math.atan2((outline[i][1] + outline[j][1]) / 2 - cy, (outline[i][0] + outline[j][0]) / 2 - cx)
        light = 0.5 + 0.5 * math.cos(a + 2.3)  # light from the upper left
        col = lighten(colour, 0.5 * light) if light > 0.5 else shade(colour, 0.25 * (1 - light))
        out.append(poly(tri, fill=col, fo=0.75))
    out.append(poly(table, fill=lighten(colour, 0.35), stroke="#ffffff", sw=1.5, so=0.6))
    out.append(poly(star_pts(cx - 10, cy - 10, 12, 2.5, 4), fill="#ffffff", fo=0.95))
    return "\n".join(out)


def stone(d, idx):
    _, colour, cut = STONES[idx]
    cx, cy = 100, 200
    if cut == "round":
        return _gem(d, circle_pts(cx, cy, 36, 12), colour, cx, cy)
    if cut == "heart":
        h = heart_pts(cx, cy, 40, 24)
        return _gem(d, h, colour, cx, cy + 2)
    if cut == "drop":
        drop = arc_pts(cx, cy + 12, 30, 30, -30, 210, 12) + [(cx, cy - 46)]
        return _gem(d, drop, colour, cx, cy + 4)
    if cut == "square":
        return _gem(d, [(cx - 32, cy - 32), (cx + 32, cy - 32), (cx + 32, cy + 32), (cx - 32, cy + 32)], colour,
                    cx, cy)
    if cut == "marquise":
        return _gem(d, lens_pts(cx, cy, 60, 40), colour, cx, cy)
    if cut == "star":
        return _gem(d, star_pts(cx, cy, 44, 22), colour, cx, cy)
    if cut == "pearl":
        fill = d.radial(cx - 10, cy - 12, 46, [(0, "#ffffff"), (0.6, colour), (1, "#e6d6e6")])
        return "\n".join([circle(cx + 3, cy + 5, 34, fill="#5a2a4a", fo=0.2),
                          circle(cx, cy, 34, fill=fill, stroke="#d9c2d4", sw=2),
                          ellipse(cx - 12, cy - 14, 10, 7, fill="#ffffff", fo=0.9),
                          circle(cx + 14, cy + 14, 4, fill="#ffffff", fo=0.5)])
    if cut == "triangle":
        return _gem(d, [(cx, cy - 42), (cx + 42, cy + 30), (cx - 42, cy + 30)], colour, cx, cy + 6)
    if cut == "oval":
        return _gem(d, transform_pts(circle_pts(cx, cy, 30, 14), sy=1.4, ox=cx, oy=cy), colour, cx, cy)
    if cut == "hexagon":
        return _gem(d, circle_pts(cx, cy, 38, 6), colour, cx, cy)
    if cut == "emerald":
        return _gem(d, [(cx - 20, cy - 42), (cx + 20, cy - 42), (cx + 30, cy - 32), (cx + 30, cy + 32),
                        (cx + 20, cy + 42), (cx - 20, cy + 42), (cx - 30, cy + 32), (cx - 30, cy - 32)],
                    colour, cx, cy)
    # A flower of small round stones around a pearl.
    out = []
    for a in range(0, 360, 60):
        px = cx + 30 * math.cos(math.radians(a - 90))
        py = cy + 30 * math.sin(math.radians(a - 90))
        out.append(_gem(d, circle_pts(px, py, 15, 8), colour, px, py))
    fill = d.radial(cx - 4, cy - 5, 20, [(0, "#ffffff"), (1, "#f0dde8")])
    out.append(circle(cx, cy, 15, fill=fill, stroke="#d9c2d4", sw=1.5))
    out.append(ellipse(cx - 5, cy - 5, 5, 3.5, fill="#ffffff"))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# Stickers: cute die-cut stickers with a white border.

STICKER_NAMES = ["Happy Heart", "Smiley Star", "Kitty", "Bunny", "Teddy", "Ice Cream", "Cupcake",
                 "Blossom", "Lollipop", "Crown", "Rainbow Cloud", "Sunny"]


def _die_cut(shapes_fill):
    """shapes_fill: list of (points, fill). White border first, then the pieces."""
    out = []
    for p, _ in shapes_fill:
        out.append(poly(transform_pts(p, 2.5, 4), stroke="#5a2a4a", sw=14, so=0.18, fill="#5a2a4a", fo=0.18,
                        join="round"))
    for p, _ in shapes_fill:
        out.append(poly(p, stroke="#ffffff", sw=12, fill="#ffffff", join="round"))
    for p, f in shapes_fill:
        out.append(poly(p, fill=f, stroke=INK, sw=2.5, join="round"))
    return out


def _face(x, y, s=1.0, blush=True):
    out = [circle(x - 12 * s, y, 3.6 * s, fill=INK), circle(x + 12 * s, y, 3.6 * s, fill=INK),
           circle(x - 13 * s, y - 1.3 * s, 1.2 * s, fill="#ffffff"), circle(x + 11 * s, y - 1.3 * s, 1.2 * s,
                                                                              fill="#ffffff"),
           path(f"M{n(x - 5 * s)},{n(y + 6 * s)} Q{n(x)},{n(y + 11 * s)} {n(x + 5 * s)},{n(y + 6 * s)}",
                stroke=INK, sw=2.4 * s, cap="round")]
    if blush:
        out += [ellipse(x - 20 * s, y + 8 * s, 6 * s, 3.5 * s, fill="#ff8fb1", fo=0.7),
                ellipse(x + 20 * s, y + 8 * s, 6 * s, 3.5 * s, fill="#ff8fb1", fo=0.7)]
    return out


def sticker(d, idx):
    x, y = 100, 180
    k = STICKER_NAMES[idx]
    out = []
    if k == "Happy Heart":
        out += _die_cut([(heart_pts(x, y, 46), "#ff7ea6")])
        out += _face(x, y - 2)
    elif k == "Smiley Star":
        out += _die_cut([(star_pts(x, y, 52, 26), "#ffd95e")])
        out += _face(x, y + 2, 0.9)
    elif k == "Kitty":
        head = circle_pts(x, y + 6, 40, 28)
        ears = [[(x - 38, y - 10), (x - 34, y - 50), (x - 10, y - 30)], [(x + 38, y - 10), (x + 34, y - 50), (x + 10, y - 30)]]
        out += _die_cut([(ears[0], "#f7c3a1"), (ears[1], "#f7c3a1"), (head, "#fde3cf")])
        out += [poly([(x - 31, y - 18), (x - 30, y - 40), (x - 16, y - 28)], fill="#ffb3c7"),
                poly([(x + 31, y - 18), (x + 30, y - 40), (x + 16, y - 28)], fill="#ffb3c7")]
        out += _face(x, y + 6, 0.9)
        for side in (-1, 1):
            out.append(path(f"M{n(x + side * 24)},{n(y + 14)} L{n(x + side * 44)},{n(y + 10)} "
                            f"M{n(x + side * 24)},{n(y + 19)} L{n(x + side * 44)},{n(y + 21)}",
                            stroke=INK, sw=1.8, cap="round"))
    elif k == "Bunny":
        ears = [transform_pts(circle_pts(x - 16, y - 44, 11, 16), sy=2.3, ox=x - 16, oy=y - 44),
                transform_pts(circle_pts(x + 16, y - 44, 11, 16), sy=2.3, ox=x + 16, oy=y - 44)]
        head = transform_pts(circle_pts(x, y + 12, 38, 26), sy=0.9, ox=x, oy=y + 12)
        out += _die_cut([(ears[0], "#ffffff"), (ears[1], "#ffffff"), (head, "#ffffff")])
        out += [ellipse(x - 16, y - 44, 5, 16, fill="#ffc1d6"), ellipse(x + 16, y - 44, 5, 16, fill="#ffc1d6")]
        out += _face(x, y + 12, 0.85)
    elif k == "Teddy":
        ears = [circle_pts(x - 30, y - 24, 15, 16), circle_pts(x + 30, y - 24, 15, 16)]
        head = circle_pts(x, y + 4, 38, 26)
        out += _die_cut([(ears[0], "#d9a37a"), (ears[1], "#d9a37a"), (head, "#e8b98e")])
        out += [circle(x - 30, y - 24, 7, fill="#f6d2b5"), circle(x + 30, y - 24, 7, fill="#f6d2b5"),
                ellipse(x, y + 16, 15, 11, fill="#f6d8bf")]
        out += _face(x, y + 2, 0.8)
        out.append(ellipse(x, y + 10, 4.5, 3.2, fill=INK))
    elif k == "Ice Cream":
        cone = [(x - 26, y + 6), (x + 26, y + 6), (x, y + 62)]
        scoop = circle_pts(x, y - 10, 30, 24)
        out += _die_cut([(cone, "#f3c27e"), (scoop, "#ffb3d1")])
        for i in range(-2, 3):
            out.append(path(f"M{n(x + i * 10 - 6)},{n(y + 10)} L{n(x + i * 10 + 8)},{n(y + 30)}", stroke="#d89c5a",
                            sw=2, cap="round"))
        out.append(circle(x, y - 42, 8, fill="#ff5a72", stroke=INK, sw=2))
        out += _face(x, y - 8, 0.7)
    elif k == "Cupcake":
        cup = [(x - 32, y + 6), (x + 32, y + 6), (x + 24, y + 50), (x - 24, y + 50)]
        frost = circle_pts(x - 16, y - 4, 18, 14)[7:] + circle_pts(x, y - 18, 22, 16)[9:] + \
            circle_pts(x + 16, y - 4, 18, 14)[:1]
        frost = [(x - 36, y + 8)] + arc_pts(x - 18, y - 2, 18, 18, 180, 270, 6) + \
            arc_pts(x, y - 14, 22, 22, 200, 340, 8) + arc_pts(x + 18, y - 2, 18, 18, 270, 360, 6) + [(x + 36, y + 8)]
        out += _die_cut([(cup, "#9ad0f5"), (frost, "#fff0f6")])
        for i in range(-2, 3):
            out.append(path(f"M{n(x + i * 11)},{n(y + 12)} L{n(x + i * 9)},{n(y + 46)}", stroke="#6fb2e0", sw=2))
        out.append(circle(x, y - 40, 8, fill="#ff5a72", stroke=INK, sw=2))
        for (sx_, sy_, c) in [(-16, -6, "#ffd95e"), (8, -20, "#a8e6cf"), (18, -2, "#c3b1e1"), (-4, 0, "#ff9ec4")]:
            out.append(rect(x + sx_ - 4, y + sy_ - 1.5, 8, 3, 1.5, fill=c))
    elif k == "Blossom":
        pts_ = []
        for i in range(5):
            a0 = -90 + i * 72
            pts_ += arc_pts(x + 26 * math.cos(math.radians(a0)), y + 26 * math.sin(math.radians(a0)), 22, 22,
                            a0 - 70, a0 + 70, 8)
        out += _die_cut([(pts_, "#ffc1dc")])
        out.append(circle(x, y, 12, fill="#ffe27a", stroke=INK, sw=2))
        for i in range(5):
            a0 = math.radians(-90 + i * 72)
            out.append(path(f"M{n(x + 14 * math.cos(a0))},{n(y + 14 * math.sin(a0))} "
                            f"L{n(x + 30 * math.cos(a0))},{n(y + 30 * math.sin(a0))}", stroke="#ff8fb8", sw=2.5,
                            cap="round"))
    elif k == "Lollipop":
        stick = [(x - 4, y + 20), (x + 4, y + 20), (x + 4, y + 70), (x - 4, y + 70)]
        candy = circle_pts(x, y - 8, 38, 28)
        out += _die_cut([(stick, "#ffffff"), (candy, "#ff9ec4")])
        spiral = []
        for i in range(60):
            t = i / 59
            a = t * 4 * math.pi
            spiral.append((x + 34 * t * math.cos(a), y - 8 + 34 * t * math.sin(a)))
        out.append(poly(spiral, closed=False, stroke="#ffffff", sw=6, cap="round", join="round"))
    elif k == "Crown":
        crown = [(x - 44, y + 30), (x - 48, y - 24), (x - 22, y), (x, y - 38), (x + 22, y), (x + 48, y - 24),
                 (x + 44, y + 30)]
        out += _die_cut([(crown, d.linear(x, y - 38, x, y + 30, [(0, "#fff2a0"), (1, "#f5c04a")]))])
        for (gx, gy, c) in [(x, y + 12, "#ff6f91"), (x - 26, y + 16, "#8fd3f5"), (x + 26, y + 16, "#a8e6cf")]:
            out.append(circle(gx, gy, 6.5, fill=c, stroke=INK, sw=1.8))
        for (gx, gy) in [(x - 48, y - 24), (x, y - 38), (x + 48, y - 24)]:
            out.append(circle(gx, gy, 5, fill="#ffffff", stroke=INK, sw=1.8))
    elif k == "Rainbow Cloud":
        arch = arc_pts(x, y + 16, 46, 46, 180, 360, 20) + [(x + 46, y + 22), (x - 46, y + 22)]
        clouds = [circle_pts(cx_, y + 22, 16, 16) for cx_ in (x - 40, x + 40)]
        out += _die_cut([(arch, "#ffffff"), (clouds[0], "#ffffff"), (clouds[1], "#ffffff")])
        for i, c in enumerate(["#ff8fa3", "#ffd08a", "#a8e6b8", "#9ad0f5"]):
            r = 40 - i * 8
            out.append(path(f"M{n(x - r)},{n(y + 16)} A{n(r)},{n(r)} 0 0 1 {n(x + r)},{n(y + 16)}", stroke=c,
                            sw=7, cap="butt"))
        for cl in clouds:
            out.append(poly(cl, fill="#ffffff", stroke=INK, sw=2.5))
        out += _face(x - 40, y + 22, 0.45, blush=False) + _face(x + 40, y + 22, 0.45, blush=False)
    else:  # Sunny
        rays = star_pts(x, y, 56, 40, 12)
        out += _die_cut([(rays, "#ffcf4d"), (circle_pts(x, y, 34, 26), "#ffe27a")])
        out += _face(x, y, 0.9)
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# Rings: a band across the finger with a stone, on a RING_W x RING_H canvas.

RING_W, RING_H = 200, 130

RINGS = [
    ("Gold Solitaire", "#f2c75c", "#e8f4ff", "round"),
    ("Silver Sapphire", "#d5dbe6", "#6f8ff2", "oval"),
    ("Rose Heart", "#f1b3a5", "#ff8fb8", "heart"),
    ("Emerald Gold", "#f2c75c", "#5fd39a", "square"),
    ("Pearl Silver", "#d5dbe6", "#fff8f0", "pearl"),
    ("Daisy Gold", "#f2c75c", "#ffffff", "flower"),
    ("Ruby Rose", "#f1b3a5", "#ef4f6d", "round"),
    ("Star Silver", "#d5dbe6", "#ffd36b", "star"),
    ("Twin Band", "#f2c75c", "#ffb3d1", "twin"),
    ("Amethyst Silver", "#d5dbe6", "#b58af0", "marquise"),
]


def ring_gem(d, idx, cx, cy, metal=None):
    """The setting and stone of ring design idx, about 70 wide, centred on (cx, cy)."""
    _, metal_, gem, kind = RINGS[idx]
    metal = metal or metal_
    out = []
    if kind == "twin":
        for i in range(5):
            x = cx - 56 + i * 28
            out.append(_gem(d, circle_pts(x, cy, 11, 8), gem, x, cy))
        return "\n".join(out)
    # Prongs behind the stone.
    out.append(poly([(cx - 24, cy + 34), (cx + 24, cy + 34), (cx + 14, cy), (cx - 14, cy)], fill=shade(metal, 0.05),
                    stroke=shade(metal, 0.45), sw=2.5, join="round"))
    if kind == "round":
        out.append(_gem(d, circle_pts(cx, cy, 33, 10), gem, cx, cy))
    elif kind == "oval":
        out.append(_gem(d, transform_pts(circle_pts(cx, cy, 26, 12), sy=1.3, ox=cx, oy=cy), gem, cx, cy))
    elif kind == "heart":
        out.append(_gem(d, heart_pts(cx, cy, 36, 22), gem, cx, cy))
    elif kind == "square":
        out.append(_gem(d, [(cx - 28, cy - 28), (cx + 28, cy - 28), (cx + 28, cy + 28), (cx - 28, cy + 28)], gem,
                        cx, cy))
    elif kind == "pearl":
        f = d.radial(cx - 9, cy - 11, 40, [(0, "#ffffff"), (0.6, gem), (1, "#e6d6e6")])
        out += [circle(cx, cy, 31, fill=f, stroke="#d9c2d4", sw=2), ellipse(cx - 11, cy - 12, 9, 6, fill="#ffffff")]
    elif kind == "flower":
        for a in range(0, 360, 60):
            px = cx + 22 * math.cos(math.radians(a))
            py = cy + 22 * math.sin(math.radians(a))
            out.append(circle(px, py, 14, fill=gem, stroke="#d9c2d4", sw=2))
        out.append(circle(cx, cy, 12, fill="#ffd45e", stroke=shade("#ffd45e", 0.4), sw=2))
    elif kind == "star":
        out.append(_gem(d, star_pts(cx, cy, 38, 18), gem, cx, cy))
    elif kind == "marquise":
        out.append(_gem(d, transform_pts(lens_pts(cx, cy, 52, 34), rot=90, ox=cx, oy=cy), gem, cx, cy))
    return "\n".join(out)


def _band(d, metal, dy=0):
    top = quad_pts((6, 68 + dy), (100, 102 + dy), (194, 68 + dy), 20)
    bot = quad_pts((194, 98 + dy), (100, 128 + dy), (6, 98 + dy), 20)
    band = top + bot
    fill = d.linear(0, 66 + dy, 0, 128 + dy, [(0, lighten(metal, 0.6)), (0.45, metal), (1, shade(metal, 0.32))])
    return "\n".join([poly(transform_pts(band, 2, 4), fill="#5a2a4a", fo=0.2),
                      poly(band, fill=fill, stroke=shade(metal, 0.45), sw=3, join="round"),
                      poly(quad_pts((22, 78 + dy), (100, 106 + dy), (178, 78 + dy), 16), closed=False,
                           stroke="#ffffff", sw=4, so=0.7, cap="round")])


def ring(d, idx):
    """Ring design idx as worn: a band across the finger with its stone on top."""
    _, metal, _, kind = RINGS[idx]
    out = []
    if kind == "twin":
        out.append(_band(d, "#f1b3a5", -22))
        out.append(_band(d, metal))
        out.append(ring_gem(d, idx, 100, 92))
        return "\n".join(out)
    out.append(_band(d, metal))
    out.append(ring_gem(d, idx, 100, 56))
    return "\n".join(out)


def ring_upright(d, idx, cx, cy, r=70):
    """Ring design idx standing up, seen from the front: for panels and thumbnails."""
    _, metal, _, kind = RINGS[idx]
    out = []
    bands = [(metal, 0)] if kind != "twin" else [("#f1b3a5", -12), (metal, 12)]
    for col, dx in bands:
        out.append(circle(cx + dx + 3, cy + 5, r, stroke="#5a2a4a", sw=22, so=0.18))
        out.append(circle(cx + dx, cy, r, stroke=shade(col, 0.45), sw=24))
        out.append(circle(cx + dx, cy, r, stroke=col, sw=17))
        out.append(path(f"M{n(cx + dx - r * 0.8)},{n(cy - r * 0.55)} A{n(r)},{n(r)} 0 0 1 {n(cx + dx + r * 0.3)},"
                        f"{n(cy - r * 0.95)}", stroke="#ffffff", sw=5, so=0.75, cap="round"))
    out.append(ring_gem(d, idx, cx, cy - r - (6 if kind != "twin" else 0)))
    return "\n".join(out)
