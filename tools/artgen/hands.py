"""The hand (whole-hand view), the close-up finger and the pointing-hand hint.

The hand is a right hand seen from above, palm down, fingers spread. Each finger is drawn in a frame
of its own (origin at its base, pointing up along -y, then rotated), which is also how the nail
positions in skin/nails.json are worked out: the art and the data come from the same numbers.
"""

import math

from nails import NAIL_H, NAIL_W, RING_H, RING_W, natural_nail
from svgkit import (arc_pts, circle, circle_pts, cubic_pts, ellipse, group, lighten, mix, n, path, poly,
                    rect, rounded_rect_pts, shade, transform_pts)

HAND_W, HAND_H = 1080, 1400

# name, base (x, y), angle (degrees, clockwise from straight up), length base-to-tip, width
FINGERS = [
    ("thumb", (408, 892), -57, 300, 128),
    ("index", (432, 640), -15, 400, 112),
    ("middle", (548, 612), -3, 445, 116),
    ("ring", (662, 630), 9, 410, 110),
    ("little", (764, 684), 22, 320, 96),
]

SKINS = [
    ("Porcelain", "#fde3d3"),
    ("Honey", "#f2c29c"),
    ("Caramel", "#c98c62"),
    ("Cocoa", "#8c5a3e"),
]

SLEEVE = "#c9b6ec"


def outline_of(skin):
    return shade(skin, 0.34)


def _rot(p, a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c)


def finger_to_hand(f, local):
    _, base, ang, _, _ = f
    x, y = _rot(local, ang)
    return (base[0] + x, base[1] + y)


def nail_box_local(length, width):
    """Centre (local y) and size of the nail picture box on a finger of the given size.

    The box is 0.9 of the finger wide; the default (round) nail's top lands just inside the tip.
    """
    bw = width * 0.9
    bh = bw * NAIL_H / NAIL_W
    round_top = 90 / NAIL_H  # top of the round outline inside the nail canvas
    box_top = -length + 0.07 * width - round_top * bh
    return box_top + bh / 2, bw, bh


def ring_local(length, width):
    """Where a ring sits: on the first segment of the finger, a little wider than the finger."""
    rw = width * 1.12
    return -length * 0.27, rw, rw * RING_H / RING_W


def nail_data():
    fingers = []
    for i, f in enumerate(FINGERS):
        name, base, ang, length, width = f
        cy, bw, bh = nail_box_local(length, width)
        centre = finger_to_hand(f, (0, cy))
        ry, rw, rh = ring_local(length, width)
        rc = finger_to_hand(f, (0, ry))
        fingers.append({
            "index": i, "name": name,
            "centre": [round(centre[0], 1), round(centre[1], 1)],
            "angle": ang,
            "size": [round(bw, 1), round(bh, 1)],
            "ring": {"centre": [round(rc[0], 1), round(rc[1], 1)], "angle": ang,
                     "size": [round(rw, 1), round(rh, 1)]},
        })
    return {
        "image": "skin<N>.svg",
        "image_size": [HAND_W, HAND_H],
        "origin": "top-left, x to the right, y down, in pixels of the hand SVG",
        "angle": "degrees, clockwise, 0 = nail pointing straight up",
        "nail_canvas": [NAIL_W, NAIL_H],
        "ring_canvas": [RING_W, RING_H],
        "placement": ("draw a nail picture (nail_canvas sized) scaled to `size`, rotated by `angle` "
                      "about its centre, with its centre on `centre`; rings likewise with `ring`"),
        "order": "0 thumb, 1 index, 2 middle, 3 ring, 4 little finger",
        "fingers": fingers,
    }


def _finger_local(length, width, overlap=70):
    """Outline of a finger in its own frame: slightly tapered, with a round tip."""
    bw, tw = width * 1.06, width
    r = tw / 2
    left = [(-bw / 2, overlap)] + cubic_pts((-bw / 2, 0), (-bw / 2 - 2, -length * 0.5), (-tw / 2 - 3, -length * 0.75),
                                            (-tw / 2, -length + r), 10)
    tip = arc_pts(0, -length + r, r, r * 1.04, 180, 360, 20)
    right = [(-x, y) for x, y in reversed(left)]
    return left + tip[1:-1] + right


def _palm():
    # The back of the hand: wide at the knuckles, narrowing to the wrist, a bulge at the thumb.
    top = cubic_pts((360, 690), (390, 600), (470, 560), (560, 556), 12) + \
        cubic_pts((560, 556), (680, 552), (790, 600), (816, 700), 12)[1:]
    right = cubic_pts((816, 700), (832, 800), (790, 930), (734, 1010), 12)[1:] + \
        cubic_pts((734, 1010), (716, 1060), (716, 1200), (722, 1400), 10)[1:]
    left = [(440, 1400)] + cubic_pts((440, 1400), (444, 1200), (440, 1080), (410, 1010), 10)[1:] + \
        cubic_pts((410, 1010), (340, 930), (340, 790), (360, 690), 12)[1:]
    return top + right + left


def hand(d, skin, with_nails=True):
    """The whole hand in one skin tone."""
    ol = outline_of(skin)
    palm = _palm()
    fingers = []
    for f in FINGERS:
        _, base, ang, length, width = f
        fingers.append([finger_to_hand(f, p) for p in _finger_local(length, width)])
    out = []
    # A soft drop shadow of the whole silhouette.
    for s in fingers + [palm]:
        out.append(poly(transform_pts(s, 18, 22), fill="#5a2a4a", fo=0.12))
    # Outline pass under everything, then the flat skin: the union reads as one shape.
    for s in fingers + [palm]:
        out.append(poly(s, fill=ol, stroke=ol, sw=9, join="round"))
    for s in fingers + [palm]:
        out.append(poly(s, fill=skin))
    # Gentle light from the upper left on the back of the hand.
    out.append(ellipse(560, 800, 200, 210, fill=d.radial(540, 760, 230, [(0, "#ffffff", 0.32), (1, "#ffffff", 0)])))
    for f in FINGERS:
        out.append(_finger_details(d, f, skin))
    # Knuckle dimples and the thumb's fold.
    for f in FINGERS[1:]:
        k = finger_to_hand(f, (0, 40))
        out.append(ellipse(k[0], k[1], f[4] * 0.2, f[4] * 0.09, fill="#ffffff", fo=0.13))
    out.append(path("M430,930 Q470,880 520,870", stroke=shade(skin, 0.25), sw=5, so=0.35, cap="round"))
    # Tendon shading between the knuckles and the wrist.
    for x0, x1 in ((500, 540), (600, 600), (690, 650)):
        out.append(path(f"M{x0},700 Q{(x0 + x1) / 2 + 8},820 {x1},960", stroke=shade(skin, 0.2), sw=6, so=0.1,
                        cap="round"))
    out.append(_sleeve(d))
    if with_nails:
        for f in FINGERS:
            out.append(_natural_nail_on(d, f))
    return "\n".join(out)


def _finger_details(d, f, skin):
    _, base, ang, length, width = f
    out = []
    # Highlight streak along the finger, fading towards the base.
    g = d.linear(0, -length, 0, 0, [(0, "#ffffff", 0.5), (0.6, "#ffffff", 0.18), (1, "#ffffff", 0)])
    streak = rounded_rect_pts(-width * 0.36, -length + width * 0.25, width * 0.14, length * 0.62, width * 0.07, 4)
    out.append(poly(streak, fill=g))
    # Shade along the far side.
    g2 = d.linear(0, -length, 0, 0, [(0, shade(skin, 0.3), 0.0), (0.3, shade(skin, 0.3), 0.22),
                                     (1, shade(skin, 0.3), 0.0)])
    side = rounded_rect_pts(width * 0.28, -length + width * 0.4, width * 0.16, length * 0.6, width * 0.08, 4)
    out.append(poly(side, fill=g2))
    # Knuckle creases on the back of the finger.
    for t, wmul in ((0.62, 0.30), (0.38, 0.36)):
        y = -length * t
        w = width * wmul
        out.append(path(f"M{n(-w)},{n(y)} Q0,{n(y + width * 0.1)} {n(w)},{n(y)}", stroke=shade(skin, 0.3), sw=4,
                        so=0.38, cap="round"))
        out.append(path(f"M{n(-w * 0.6)},{n(y + 9)} Q0,{n(y + width * 0.1 + 6)} {n(w * 0.6)},{n(y + 9)}",
                        stroke=shade(skin, 0.3), sw=3, so=0.22, cap="round"))
    return group(out, f"translate({n(base[0])},{n(base[1])}) rotate({n(ang)})")


def _natural_nail_on(d, f):
    _, base, ang, length, width = f
    cy, bw, bh = nail_box_local(length, width)
    c = finger_to_hand(f, (0, cy))
    return group(natural_nail(d), nail_transform(c, ang, bw, bh))


def nail_transform(centre, angle, bw, bh):
    """The placement every nail picture uses: scale to the box, rotate, centre on the nail."""
    return (f"translate({n(centre[0])},{n(centre[1])}) rotate({n(angle)}) "
            f"scale({n(bw / NAIL_W)},{n(bh / NAIL_H)}) translate({-NAIL_W / 2},{-NAIL_H / 2})")


def _sleeve(d):
    """A soft knitted cuff over the wrist, so the arm ends nicely at the bottom of the picture."""
    out = [rect(392, 1262, 376, 150, 40, fill="#5a2a4a", fo=0.12)]
    fill = d.linear(0, 1250, 0, 1400, [(0, lighten(SLEEVE, 0.3)), (1, SLEEVE)])
    out.append(rect(384, 1250, 392, 170, 42, fill=fill, stroke=shade(SLEEVE, 0.3), sw=5))
    for x in range(412, 760, 28):
        out.append(path(f"M{x},1272 L{x},1400", stroke=shade(SLEEVE, 0.18), sw=6, so=0.35, cap="round"))
    out.append(path("M410,1262 Q580,1250 750,1262", stroke="#ffffff", sw=6, so=0.5, cap="round"))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# The close-up finger.

FINGER_W, FINGER_H = 720, 1600
CLOSE_W = 440  # finger width at the tip
CLOSE_TIP = 210  # y of the top of the fingertip


def closeup_nail_rect():
    bw = 430
    bh = bw * NAIL_H / NAIL_W
    top = CLOSE_TIP + 0.07 * CLOSE_W - (90 / NAIL_H) * bh
    return {"x": round((FINGER_W - bw) / 2, 1), "y": round(top, 1), "w": bw, "h": round(bh, 1)}


def closeup_finger(d, skin):
    ol = outline_of(skin)
    r = CLOSE_W / 2
    cx = FINGER_W / 2
    left = [(cx - 250, FINGER_H + 20)] + cubic_pts((cx - 250, FINGER_H), (cx - 246, 900), (cx - r - 6, 600),
                                                  (cx - r, CLOSE_TIP + r), 16)
    tip = arc_pts(cx, CLOSE_TIP + r, r, r * 1.02, 180, 360, 36)
    right = [(2 * cx - x, y) for x, y in reversed(left)]
    shape = left + tip[1:-1] + right
    out = [poly(transform_pts(shape, 22, 26), fill="#5a2a4a", fo=0.12),
           poly(shape, fill=skin, stroke=ol, sw=10, join="round")]
    out.append(poly(shape, fill=d.linear(cx - 250, 0, cx + 250, 0, [(0, shade(skin, 0.12)), (0.3, lighten(skin, 0.12)),
                                                                     (0.7, skin), (1, shade(skin, 0.16))])))
    streak = rounded_rect_pts(cx - 170, CLOSE_TIP + 90, 46, 1100, 23, 6)
    out.append(poly(streak, fill=d.linear(0, CLOSE_TIP, 0, 1400, [(0, "#ffffff", 0.45), (1, "#ffffff", 0)])))
    for y, w in ((1020, 150), (1330, 170)):
        out.append(path(f"M{n(cx - w)},{y} Q{n(cx)},{y + 46} {n(cx + w)},{y}", stroke=shade(skin, 0.3), sw=9, so=0.35,
                        cap="round"))
        out.append(path(f"M{n(cx - w * 0.6)},{y + 26} Q{n(cx)},{y + 62} {n(cx + w * 0.6)},{y + 26}",
                        stroke=shade(skin, 0.3), sw=6, so=0.22, cap="round"))
    nr = closeup_nail_rect()
    # The bare nail, where the polish and the decorations go.
    out.append(group(natural_nail(d), f"translate({n(nr['x'])},{n(nr['y'])}) scale({n(nr['w'] / NAIL_W)})"))
    # Soft skin fold around the cuticle.
    cut_y = nr["y"] + nr["h"] * 300 / NAIL_H
    out.append(path(f"M{n(cx - 186)},{n(cut_y - 64)} Q{n(cx)},{n(cut_y + 74)} {n(cx + 186)},{n(cut_y - 64)}",
                    stroke=shade(skin, 0.25), sw=8, so=0.3, cap="round"))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# Tutorial pointing hand.

def pointing_hand(d, skin="#fde3d3"):
    """A cartoon hand pointing up with its index finger, 240 x 300; the fingertip is at (96, 14)."""
    ol = outline_of(skin)
    finger = rounded_rect_pts(70, 8, 52, 180, 26, 8)
    fist = rounded_rect_pts(62, 118, 140, 132, 46, 8)
    curled = [rounded_rect_pts(112, 124 + k * 38, 92 - k * 6, 42, 21, 6) for k in range(3)]
    thumb = transform_pts(rounded_rect_pts(40, 188, 120, 44, 22, 8), rot=-18, ox=100, oy=210)
    cuff = rounded_rect_pts(76, 240, 122, 54, 16, 4)
    silhouette = [finger, fist, thumb] + curled
    out = []
    for p in silhouette + [cuff]:
        out.append(poly(transform_pts(p, 6, 9), fill="#5a2a4a", fo=0.16))
    for p in silhouette:
        out.append(poly(p, fill=ol, stroke=ol, sw=8, join="round"))
    for p in [finger, fist]:
        out.append(poly(p, fill=skin))
    # The curled fingers and the thumb carry their own outline so the fist reads as fingers.
    for p in curled:
        out.append(poly(p, fill=skin, stroke=ol, sw=4, join="round"))
        x0, y0, x1, y1 = min(q[0] for q in p), min(q[1] for q in p), max(q[0] for q in p), max(q[1] for q in p)
        out.append(ellipse(x1 - 20, y0 + 12, 10, 5, fill="#ffffff", fo=0.35))
    out.append(poly(thumb, fill=skin, stroke=ol, sw=4, join="round"))
    out.append(poly(rounded_rect_pts(82, 26, 12, 120, 6, 4), fill="#ffffff", fo=0.45))
    out.append(path("M78,112 Q96,120 114,112", stroke=ol, sw=3.5, so=0.5, cap="round"))
    out.append(ellipse(96, 34, 16, 19, fill="#f9cfd6", stroke=ol, sw=2.5))
    out.append(ellipse(91, 28, 5, 6, fill="#ffffff", fo=0.7))
    out.append(poly(cuff, fill="#ffffff", stroke="#b99ad8", sw=5, join="round"))
    out.append(path("M92,262 L182,262 M92,276 L182,276", stroke="#d9c8f2", sw=4, cap="round"))
    return "\n".join(out)
