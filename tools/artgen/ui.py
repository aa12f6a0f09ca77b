"""Backgrounds, buttons, icons, panels, the splash, tutorial hints and the house ads."""

import math

import hands
import nails
from svgkit import (Doc, arc_pts, circle, circle_pts, ellipse, group, heart_pts, lettering, lighten, mix, n,
                    path, poly, rect, rounded_rect_pts, shade, star_pts, text_width, transform_pts)

PINK, LAVENDER, MINT, PEACH, SKY, BUTTER = "#f9c2d4", "#d6c6f2", "#bfead9", "#ffd6c2", "#c4e2f7", "#fff0b5"
PASTELS = [PINK, LAVENDER, MINT, PEACH, SKY, BUTTER]
PLUM = "#7a4270"
INK = "#6b3a5e"
SHADOW = "#5a2a4a"

SCREEN_W, SCREEN_H = 1080, 1920

# ---------------------------------------------------------------------------------------------
# Backgrounds

BG_NAMES = ["Pink Bokeh", "Lavender Night", "Mint Garden", "Peach Waves", "Sky Clouds", "Butter Hearts"]


def _rng(seed):
    """A tiny deterministic random source (no dependence on Python's random between versions)."""
    state = [seed * 2654435761 % 4294967296 or 1]

    def nxt():
        state[0] = (1103515245 * state[0] + 12345) % 2147483648
        return state[0] / 2147483648
    return nxt


def background(d, i):
    W, H = SCREEN_W, SCREEN_H
    top, bottom = [("#ffe3ee", "#f7b8cf"), ("#e9defc", "#bba6e8"), ("#e3f8ef", "#a9dfc8"),
                   ("#fff0e6", "#ffc2a6"), ("#e6f4fd", "#a9d3f2"), ("#fffbe6", "#ffe08f")][i]
    out = [rect(0, 0, W, H, fill=d.linear(0, 0, 0, H, [(0, top), (1, bottom)]))]
    r = _rng(i + 7)
    if i == 0:  # soft bokeh circles
        for _ in range(34):
            x, y, rr = r() * W, r() * H, 30 + r() * 120
            out.append(circle(x, y, rr, fill=d.radial(x, y, rr, [(0, "#ffffff", 0.5), (0.7, "#ffffff", 0.2),
                                                               (1, "#ffffff", 0)])))
    elif i == 1:  # stars and a moon
        out.append(circle(820, 300, 120, fill="#fff6d6", fo=0.9))
        out.append(circle(870, 270, 110, fill=mix(top, bottom, 0.12)))
        for _ in range(46):
            x, y, s = r() * W, r() * H, 8 + r() * 20
            out.append(poly(star_pts(x, y, s, s * 0.4, 4 + (1 if r() > 0.5 else 0)), fill="#ffffff",
                            fo=0.35 + r() * 0.5))
    elif i == 2:  # leaves and dots
        for _ in range(26):
            x, y, s, a = r() * W, r() * H, 40 + r() * 60, r() * 360
            leaf = transform_pts(circle_pts(x, y, s, 16), sx=1, sy=0.45, rot=a, ox=x, oy=y)
            out.append(poly(leaf, fill="#ffffff", fo=0.35))
            out.append(path(f"M{n(x - s * math.cos(math.radians(a)))},{n(y - s * math.sin(math.radians(a)))} "
                            f"L{n(x + s * math.cos(math.radians(a)))},{n(y + s * math.sin(math.radians(a)))}",
                            stroke="#ffffff", sw=4, so=0.45, cap="round"))
        for _ in range(50):
            out.append(circle(r() * W, r() * H, 6 + r() * 10, fill="#ffffff", fo=0.4))
    elif i == 3:  # waves
        for k in range(9):
            y0 = 180 + k * 220
            dd = f"M0,{y0} " + " ".join(
                f"Q{n(x + 67.5)},{n(y0 + (-50 if (x // 135) % 2 == 0 else 50))} {n(x + 135)},{y0}"
                for x in range(0, W, 135)) + f" L{W},{y0 + 110} L0,{y0 + 110} Z"
            out.append(path(dd, fill="#ffffff", fo=0.16 + 0.02 * (k % 3)))
    elif i == 4:  # clouds
        for _ in range(9):
            x, y, s = r() * W, r() * H, 0.7 + r() * 0.9
            for (dx, dy, rr) in [(-90, 10, 60), (-20, -30, 85), (70, -5, 70), (130, 20, 45)]:
                out.append(circle(x + dx * s, y + dy * s, rr * s, fill="#ffffff", fo=0.55))
            out.append(rect(x - 150 * s, y, 320 * s, 70 * s, 35 * s, fill="#ffffff", fo=0.55))
    else:  # hearts and sparkles
        for _ in range(30):
            x, y, s, a = r() * W, r() * H, 24 + r() * 46, -25 + r() * 50
            out.append(poly(transform_pts(heart_pts(x, y, s), rot=a, ox=x, oy=y), fill="#ffffff", fo=0.4))
        for _ in range(24):
            x, y, s = r() * W, r() * H, 10 + r() * 16
            out.append(poly(star_pts(x, y, s, s * 0.3, 4), fill="#ffffff", fo=0.7))
    # A gentle vignette keeps the hand in focus.
    out.append(rect(0, 0, W, H, fill=d.radial(W / 2, H * 0.45, H * 0.75, [(0, bottom, 0), (0.7, bottom, 0),
                                                                          (1, shade(bottom, 0.2), 0.35)])))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# Icons: white glyphs on a 100 x 100 grid, centred on (50, 50).

W_ = "#ffffff"


def _st(dd, sw=9):
    return path(dd, stroke=W_, sw=sw, cap="round", join="round")


def icon(name):
    if name == "play":
        return poly([(36, 24), (78, 50), (36, 76)], fill=W_, stroke=W_, sw=8, join="round")
    if name == "privacy":
        return "\n".join([path("M50,14 L80,26 Q80,66 50,86 Q20,66 20,26 Z", fill=W_),
                          path("M36,50 L47,61 L65,40", stroke="#9b86d6", sw=8, cap="round", join="round")])
    if name == "more_games":
        return "\n".join(rect(x, y, 28, 28, 8, fill=W_) for x in (18, 54) for y in (18, 54))
    if name in ("rate", "star"):
        return poly(star_pts(50, 52, 38, 17), fill=W_, stroke=W_, sw=5, join="round")
    if name in ("music_on", "music_off"):
        out = [path("M38,70 L38,24 L76,16 L76,62", stroke=W_, sw=7, join="round"),
               ellipse(30, 72, 12, 9, fill=W_), ellipse(68, 64, 12, 9, fill=W_),
               path("M38,34 L76,26", stroke=W_, sw=7)]
        if name == "music_off":
            out.append(_st("M18,18 L84,84", 10))
        return "\n".join(out)
    if name == "exit":
        return "\n".join([path("M36,26 A30,30 0 1 0 64,26", stroke=W_, sw=9, cap="round"), _st("M50,14 L50,48", 9)])
    if name in ("settings", "gear"):
        teeth = []
        for k in range(8):
            teeth.append(transform_pts([(44, 12), (56, 12), (58, 28), (42, 28)], rot=k * 45, ox=50, oy=50))
        return "\n".join([poly(t, fill=W_, stroke=W_, sw=3, join="round") for t in teeth] +
                         [circle(50, 50, 28, fill=W_), circle(50, 50, 11, fill="#b59be0")])
    if name == "close":
        return _st("M28,28 L72,72 M72,28 L28,72", 11)
    if name == "home":
        return "\n".join([poly([(50, 16), (86, 48), (76, 48), (76, 82), (24, 82), (24, 48), (14, 48)], fill=W_,
                               stroke=W_, sw=5, join="round"),
                          rect(42, 58, 16, 24, 4, fill="#f29bb8")])
    if name == "replay":
        arc = arc_pts(50, 52, 28, 28, -60, 230, 20)
        return "\n".join([poly(arc, closed=False, stroke=W_, sw=9, cap="round"),
                          poly([(58, 10), (80, 26), (56, 38)], fill=W_, stroke=W_, sw=4, join="round")])
    if name == "store":
        return "\n".join([path("M22,36 L78,36 L72,84 L28,84 Z", fill=W_, stroke=W_, sw=4, join="round"),
                          path("M38,40 L38,30 A12,12 0 0 1 62,30 L62,40", stroke=W_, sw=6, cap="round")])
    if name == "capture":
        return "\n".join([rect(14, 30, 72, 50, 12, fill=W_), rect(36, 20, 28, 16, 5, fill=W_),
                          circle(50, 55, 17, fill="#8fc7ee"), circle(50, 55, 9, fill=W_),
                          circle(74, 40, 4, fill="#8fc7ee")])
    if name == "save_gallery":
        return "\n".join([_st("M50,14 L50,58", 10), _st("M32,42 L50,60 L68,42", 10),
                          _st("M18,62 L18,82 L82,82 L82,62", 9)])
    if name == "check":
        return _st("M24,52 L42,70 L76,32", 12)
    if name == "hand":
        out = []
        for k, (x, h) in enumerate([(30, 40), (42, 48), (54, 46), (66, 38)]):
            out.append(rect(x - 6, 56 - h, 12, h + 10, 6, fill=W_))
        out.append(rect(24, 44, 48, 40, 16, fill=W_))
        out.append(poly(transform_pts(rounded_rect_pts(64, 52, 26, 12, 6, 3), rot=-35, ox=70, oy=60), fill=W_))
        return "\n".join(out)
    if name == "undo":
        # A curve back over the top to the left, its head pointing down: the last stroke goes back.
        arc = arc_pts(52, 58, 26, 24, 20, -190, 20)
        return "\n".join([poly(arc, closed=False, stroke=W_, sw=9, cap="round"),
                          poly([(13, 56), (41, 56), (27, 76)], fill=W_, stroke=W_, sw=4, join="round")])
    if name == "remove":
        return "\n".join([rect(26, 34, 48, 50, 8, fill=W_), rect(18, 22, 64, 10, 5, fill=W_),
                          rect(40, 14, 20, 10, 4, fill=W_),
                          path("M40,44 L40,74 M50,44 L50,74 M60,44 L60,74", stroke="#f29bb8", sw=4, cap="round")])
    if name == "lock":
        return "\n".join([path("M34,46 L34,34 A16,16 0 0 1 66,34 L66,46", stroke=W_, sw=9, cap="round"),
                          rect(24, 44, 52, 40, 10, fill=W_), circle(50, 60, 6, fill="#9b86d6"),
                          rect(47, 60, 6, 12, 3, fill="#9b86d6")])
    # footer and panel tabs
    if name == "tab_skin":
        return icon("hand")
    if name == "tab_bg":
        return "\n".join([rect(16, 22, 68, 56, 10, fill=W_), poly([(22, 72), (42, 46), (56, 62), (64, 54), (78, 72)],
                                                                   fill="#8fd1b2"), circle(66, 36, 7, fill="#ffd45e")])
    if name in ("tab_shape", "tab_design"):
        shape = nails.shape_almond()
        s = [(50 + (x - 100) * 0.36, 50 + (y - 160) * 0.27) for x, y in shape]
        out = [poly(s, fill=W_)]
        if name == "tab_design":
            out += [circle(44, 44, 5, fill="#f29bb8"), circle(56, 56, 5, fill="#9ad0f5"), circle(45, 66, 4.5,
                                                                                               fill="#ffd45e")]
        return "\n".join(out)
    if name == "tab_ring":
        return "\n".join([circle(50, 62, 24, stroke=W_, sw=9), poly([(40, 34), (50, 20), (60, 34), (50, 42)],
                                                                    fill=W_, stroke=W_, sw=3, join="round")])
    if name == "tab_polish":
        return "\n".join([rect(30, 44, 40, 42, 10, fill=W_), rect(40, 30, 20, 16, 3, fill=W_),
                          rect(43, 10, 14, 22, 5, fill=W_), rect(38, 56, 24, 18, 5, fill="#f29bb8")])
    if name == "tab_pattern":
        out = [rect(22, 18, 56, 64, 18, fill=W_)]
        for y in (34, 50, 66):
            out.append(path(f"M28,{y} L72,{y - 10}", stroke="#c3b1e1", sw=6, cap="round"))
        return "\n".join(out)
    if name == "tab_art":
        return "\n".join([path("M70,16 L80,26 L48,62 L38,52 Z", fill=W_, stroke=W_, sw=3, join="round"),
                          path("M36,56 Q22,58 22,72 Q22,82 14,86 Q40,88 46,70 Z", fill=W_)])
    if name == "tab_sticker":
        return "\n".join([poly(star_pts(48, 52, 36, 17), fill=W_, stroke=W_, sw=4, join="round"),
                          circle(40, 50, 3.5, fill=INK), circle(56, 50, 3.5, fill=INK),
                          path("M43,60 Q48,65 53,60", stroke=INK, sw=3, cap="round")])
    if name == "tab_stone":
        return "\n".join([poly([(28, 36), (40, 22), (60, 22), (72, 36), (50, 80)], fill=W_, stroke=W_, sw=3,
                               join="round"),
                          path("M28,36 L72,36 M40,22 L50,36 L60,22 M50,36 L50,80", stroke="#9ad0f5", sw=3)])
    if name.startswith("brush"):
        r = {"brush0": 8, "brush1": 15, "brush2": 24}[name]
        return "\n".join([circle(50, 50, r + 8, fill=W_, fo=0.35), circle(50, 50, r, fill=W_)])
    raise KeyError(name)


def round_button(name, colour, size=180, glyph=None):
    d = Doc(size, size)
    s = size / 180
    g = [ellipse(90, 168, 66, 10, fill=SHADOW, fo=0.16),
         circle(90, 94, 80, fill=shade(colour, 0.3)),
         circle(90, 86, 80, fill=d.linear(0, 6, 0, 166, [(0, lighten(colour, 0.35)), (1, shade(colour, 0.08))])),
         circle(90, 86, 72, stroke="#ffffff", sw=4, so=0.5),
         ellipse(70, 40, 34, 14, fill="#ffffff", fo=0.45),
         group(icon(glyph or name), "translate(40,36)")]
    d.add(group(g, f"scale({n(s)})") if s != 1 else "\n".join(g))
    return d


def pill_button(label, colour, w=460, h=170, glyph=None, size=None):
    d = Doc(w, h)
    fh = h - 30
    d.add(rect(14, 26, w - 28, fh, fh / 2, fill=SHADOW, fo=0.16))
    d.add(rect(10, 14, w - 20, fh, fh / 2, fill=shade(colour, 0.32)))
    d.add(rect(10, 6, w - 20, fh, fh / 2, fill=d.linear(0, 6, 0, 6 + fh, [(0, lighten(colour, 0.35)),
                                                                         (1, shade(colour, 0.06))])))
    d.add(rect(30, 14, w - 60, fh * 0.32, fh * 0.16, fill="#ffffff", fo=0.35))
    size = size or fh * 0.36
    room = w - 90 - (size * 1.4 if glyph else 0)
    size = min(size, size * room / max(text_width(label, size), 1))
    tx = w / 2
    if glyph:
        tw = text_width(label, size)
        gx = w / 2 - (tw + size * 1.4) / 2
        sc = size * 1.2 / 100
        d.add(group(icon(glyph), f"translate({n(gx)},{n(6 + fh / 2 - size * 0.6)}) scale({n(sc)})"))
        tx = gx + size * 1.4 + tw / 2
    d.add(lettering(label, tx, 6 + fh / 2, size, fill="#ffffff", outline=shade(colour, 0.45), shine=False))
    return d


def lock_badge():
    d = Doc(96, 96)
    d.add(circle(50, 54, 42, fill=SHADOW, fo=0.2))
    d.add(circle(48, 48, 42, fill=d.linear(0, 6, 0, 90, [(0, "#bca8ec"), (1, "#8f74d1")]), stroke="#ffffff", sw=5))
    d.add(group(icon("lock"), "translate(16,14) scale(0.64)"))
    return d


def star_doc(filled):
    d = Doc(140, 140)
    st = star_pts(70, 74, 62, 28)
    d.add(poly(transform_pts(st, 3, 6), fill=SHADOW, fo=0.16, stroke=SHADOW, sw=8, so=0.16, join="round"))
    if filled:
        d.add(poly(st, fill=d.linear(0, 12, 0, 136, [(0, "#fff2a0"), (1, "#ffbf3f")]), stroke="#e79b2e", sw=7,
                   join="round"))
        d.add(poly(star_pts(62, 62, 22, 10), fill="#ffffff", fo=0.55))
    else:
        d.add(poly(st, fill="#efe8f7", stroke="#c9b8e0", sw=7, join="round"))
    return d


def spinner():
    """Twelve dots in a ring, fading round it, for a loading indicator that turns."""
    d = Doc(200, 200)
    for k in range(12):
        a = math.radians(k * 30 - 90)
        d.add(circle(100 + 72 * math.cos(a), 100 + 72 * math.sin(a), 9 + k * 0.9, fill="#e0578f",
                     fo=0.18 + 0.068 * k, stroke="#ffffff", sw=3, so=0.8))
    return d


def sparkle():
    d = Doc(80, 80)
    d.add(poly(star_pts(40, 40, 36, 8, 4), fill="#ffffff", stroke="#ffcf4d", sw=3, join="round"))
    d.add(poly(star_pts(40, 40, 18, 5, 4, rot=-45), fill="#fff6c9"))
    return d


def toggle(on):
    d = Doc(200, 110)
    d.add(rect(10, 20, 180, 84, 42, fill=SHADOW, fo=0.14))
    col = "#8fd6b4" if on else "#d9d2e3"
    d.add(rect(10, 12, 180, 84, 42, fill=col, stroke=shade(col, 0.25), sw=4))
    x = 148 if on else 52
    d.add(circle(x, 58, 34, fill=SHADOW, fo=0.15))
    d.add(circle(x, 54, 34, fill=d.linear(0, 20, 0, 88, [(0, "#ffffff"), (1, "#f1ecf6")]), stroke="#ffffff", sw=2))
    if on:
        d.add(path("M34,54 L46,66 L66,42", stroke="#ffffff", sw=8, cap="round", join="round"))
    return d


# ---------------------------------------------------------------------------------------------
# Panels


def panel_frame(d, x, y, w, h, colour=PINK, title=None, title_size=64, radius=54):
    out = [rect(x + 8, y + 16, w, h, radius, fill=SHADOW, fo=0.18),
           rect(x, y, w, h, radius, fill=d.linear(0, y, 0, y + h, [(0, "#ffffff"), (1, lighten(colour, 0.55))]),
                stroke=shade(colour, 0.12), sw=10),
           rect(x + 22, y + 22, w - 44, h - 44, radius - 16, stroke=colour, sw=5, so=0.8)]
    if title is not None:
        tw = max(text_width(title, title_size) + 140, 360) if title else 560
        rx, ry = x + (w - tw) / 2, y - title_size * 0.9
        rh = title_size * 1.8
        out += [rect(rx + 6, ry + 12, tw, rh, rh / 2, fill=SHADOW, fo=0.18),
                rect(rx, ry, tw, rh, rh / 2, fill=d.linear(0, ry, 0, ry + rh, [(0, lighten(colour, 0.2)),
                                                                              (1, shade(colour, 0.12))]),
                     stroke="#ffffff", sw=7)]
        if title:
            out.append(lettering(title, x + w / 2, ry + rh / 2, title_size, fill="#ffffff",
                                 outline=shade(colour, 0.5)))
    return "\n".join(out)


def panel_doc(w, h, title=None, colour=PINK, extra=None, pad_top=0):
    d = Doc(w, h)
    d.add(panel_frame(d, 10, 10 + pad_top, w - 30, h - 40 - pad_top, colour, title))
    if extra:
        d.add(extra(d))
    return d


def slot_row(d, x0, y, count, size, gap, colour):
    out = []
    for k in range(count):
        x = x0 + k * (size + gap)
        out.append(rect(x + 3, y + 6, size, size, 28, fill=SHADOW, fo=0.1))
        out.append(rect(x, y, size, size, 28, fill="#ffffff", stroke=colour, sw=4))
    return "\n".join(out)


def footer_slider():
    d = Doc(1080, 330)
    d.add(rect(0, 20, 1080, 330, 60, fill=SHADOW, fo=0.16))
    d.add(rect(0, 30, 1080, 330, 60, fill=d.linear(0, 30, 0, 330, [(0, "#ffffff"), (1, "#fde7f0")]),
               stroke=PINK, sw=8))
    d.add(rect(470, 48, 140, 14, 7, fill=PINK))
    d.add(slot_row(d, 40, 100, 5, 176, 26, PINK))
    return d


def footer_tray():
    """The open footer panel behind its thumbnails (which carry frames of their own)."""
    d = Doc(1080, 440)
    d.add(rect(0, 20, 1080, 420, 60, fill=SHADOW, fo=0.16))
    d.add(rect(0, 30, 1080, 410, 60, fill=d.linear(0, 30, 0, 440, [(0, "#ffffff"), (1, "#fde7f0")]),
               stroke=PINK, sw=8))
    d.add(rect(24, 54, 1032, 362, 42, stroke=PINK, sw=4, so=0.6))
    d.add(rect(470, 44, 140, 14, 7, fill=PINK))
    return d


def footer_bar():
    d = Doc(1080, 220)
    d.add(rect(0, 30, 1080, 200, 0, fill=SHADOW, fo=0.14))
    d.add(path("M0,60 Q540,10 1080,60 L1080,220 L0,220 Z", fill=d.linear(0, 30, 0, 220, [(0, "#ffffff"),
                                                                                     (1, "#f8e3f3")])))
    d.add(path("M0,60 Q540,10 1080,60", stroke=PINK, sw=8))
    return d


def closeup_panel():
    d = Doc(1080, 560)
    d.add(rect(0, 20, 1080, 560, 60, fill=SHADOW, fo=0.16))
    d.add(rect(0, 30, 1080, 560, 60, fill=d.linear(0, 30, 0, 560, [(0, "#ffffff"), (1, "#efe6fb")]),
               stroke=LAVENDER, sw=8))
    d.add(slot_row(d, 48, 120, 6, 140, 28, LAVENDER))
    d.add(slot_row(d, 48, 310, 6, 140, 28, LAVENDER))
    return d


def tab_button(glyph, colour, active=False):
    d = Doc(200, 170)
    col = colour if active else lighten(colour, 0.35)
    d.add(rect(14, 26, 172, 136, 44, fill=SHADOW, fo=0.14))
    d.add(rect(10, 14, 180, 140, 44, fill=shade(col, 0.25)))
    d.add(rect(10, 6, 180, 140, 44, fill=d.linear(0, 6, 0, 146, [(0, lighten(col, 0.3)), (1, col)])))
    d.add(ellipse(70, 30, 40, 10, fill="#ffffff", fo=0.4))
    d.add(group(icon(glyph), "translate(52,28) scale(0.96)"))
    return d


def rate_panel(d):
    out = [rect(90, 300, 720, 200, 100, fill="#ffffff", fo=0.7, stroke="#efe3c2", sw=4)]
    for k in range(5):
        x = 150 + k * 150
        out.append(circle(x, 400, 62, fill="#fffaf0", stroke="#efe3c2", sw=4))
    for k, x in enumerate((330, 450, 570)):
        out.append(poly(heart_pts(x, 215, 22 if k != 1 else 28), fill=PINK, fo=0.8))
    return "\n".join(out)


def picture_panel():
    d = Doc(1000, 1560)
    d.add(panel_frame(d, 10, 110, 970, 1420, PEACH, "MY ART"))
    # The photo frame; the captured picture goes in the window (left see-through).
    d.add(rect(86, 228, 810, 1010, 26, stroke=SHADOW, sw=30, so=0.16))
    d.add(rect(80, 220, 810, 1010, 26, stroke="#ffffff", sw=26))
    d.add(rect(66, 206, 838, 1038, 34, stroke=shade(PEACH, 0.2), sw=6))
    for (x, y) in [(96, 236), (874, 236), (96, 1214), (874, 1214)]:
        d.add(poly(heart_pts(x, y, 16), fill="#ff8fb1"))
    return d


def unlock_panel(d):
    out = []
    cx, cy = 450, 470
    for k in range(16):
        a0 = k * 22.5
        p = [(cx, cy)] + arc_pts(cx, cy, 330, 330, a0, a0 + 11, 3)
        out.append(poly(p, fill=BUTTER, fo=0.6))
    out.append(circle(cx, cy, 190, fill="#ffffff", stroke=BUTTER, sw=10))
    for (x, y, s) in [(180, 260, 26), (720, 300, 20), (700, 680, 28), (200, 660, 18)]:
        out.append(poly(star_pts(x, y, s, s * 0.35, 4), fill="#ffcf4d"))
    return "\n".join(out)


def welcome_panel(d):
    out = []
    hx, hy, s = 170, 220, 0.52
    out.append(group(hands.hand(d, hands.SKINS[0][1]), f"translate({hx},{hy}) scale({s})"))
    for (x, y, sz) in [(150, 330, 26), (760, 300, 30), (720, 720, 22), (170, 760, 18)]:
        out.append(poly(star_pts(x, y, sz, sz * 0.35, 4), fill="#ffcf4d"))
    return "\n".join(out)


def tutorial_end(d):
    out = []
    out.append(poly(star_pts(440, 380, 200, 92), fill=d.linear(0, 180, 0, 580, [(0, "#fff2a0"), (1, "#ffbf3f")]),
                    stroke="#e79b2e", sw=10, join="round"))
    out.append(poly(star_pts(400, 330, 60, 26), fill="#ffffff", fo=0.6))
    out.append(circle(390, 380, 12, fill=INK))
    out.append(circle(490, 380, 12, fill=INK))
    out.append(path("M410,420 Q440,450 470,420", stroke=INK, sw=8, cap="round"))
    for (x, y, c) in [(150, 200, "#ff8fb1"), (720, 230, "#9ad0f5"), (160, 600, "#a8e6cf"), (740, 580, "#c3b1e1")]:
        out.append(poly(heart_pts(x, y, 30), fill=c))
    return "\n".join(out)


def apply_all(d):
    out = []
    hx, hy, s = 300, 150, 0.26
    out.append(group(hands.hand(d, hands.SKINS[1][1]), f"translate({hx},{hy}) scale({s})"))
    data = hands.nail_data()
    for f in data["fingers"]:
        c = f["centre"]
        out.append(circle(hx + c[0] * s, hy + c[1] * s, 20, stroke="#ff6f9c", sw=6))
    return "\n".join(out)


def no_ad(d):
    out = [rect(300, 150, 280, 200, 30, fill="#d6c6f2", stroke=shade(LAVENDER, 0.35), sw=8),
           rect(330, 180, 220, 140, 18, fill="#ffffff"),
           path("M400,116 L440,150 L480,116", stroke=shade(LAVENDER, 0.35), sw=8, cap="round", join="round"),
           circle(400, 240, 9, fill=INK), circle(480, 240, 9, fill=INK),
           path("M410,290 Q440,270 470,290", stroke=INK, sw=6, cap="round")]
    return "\n".join(out)


def overlay(kind):
    d = Doc(SCREEN_W, SCREEN_H)
    if kind == "loading":
        d.add(rect(0, 0, SCREEN_W, SCREEN_H, fill=d.linear(0, 0, 0, SCREEN_H, [(0, "#fde3ee"), (1, "#d9c8f2")])))
        for k in range(12):
            x, y = (k * 397) % SCREEN_W, (k * 733) % SCREEN_H
            d.add(poly(heart_pts(x, y, 40 + (k % 3) * 20), fill="#ffffff", fo=0.35))
        d.add(group(nails.painted_nail(d, "#f4a7b9"), "translate(440,600) scale(1)"))
        d.add(lettering("LOADING", 540, 1060, 80, fill="#ffffff", outline=PLUM))
        for k in range(3):
            d.add(circle(470 + k * 70, 1180, 18, fill=PLUM, fo=0.3 + 0.3 * k))
    else:
        d.add(rect(0, 0, SCREEN_W, SCREEN_H, fill="#ffffff", fo=0.72))
        for k in range(12):
            a = math.radians(k * 30 - 90)
            d.add(circle(540 + 90 * math.cos(a), 960 + 90 * math.sin(a), 10 + k * 1.2, fill=PLUM,
                         fo=0.12 + 0.07 * k))
    return d


# ---------------------------------------------------------------------------------------------
# Ring-set panel pictures: a ring design shown on a little velvet cushion.

RINGSET_W, RINGSET_H = 420, 320


def ringset_panel(d, i):
    tint = PASTELS[i % len(PASTELS)]
    out = [rect(12, 18, 396, 290, 44, fill=SHADOW, fo=0.16),
           rect(8, 8, 396, 290, 44, fill=d.linear(0, 8, 0, 298, [(0, "#ffffff"), (1, lighten(tint, 0.3))]),
                stroke=shade(tint, 0.15), sw=7)]
    cushion = rounded_rect_pts(70, 176, 272, 90, 44, 8)
    out.append(poly(transform_pts(cushion, 4, 8), fill=SHADOW, fo=0.15))
    out.append(poly(cushion, fill=d.linear(0, 170, 0, 266, [(0, "#e9a6c6"), (1, "#b9669a")])))
    out.append(ellipse(206, 190, 110, 14, fill="#ffffff", fo=0.25))
    out.append(nails.ring_upright(d, i, 206, 168, 62))
    # The cushion's slot holds the ring: its front lip covers the bottom of the band.
    lip = rounded_rect_pts(70, 214, 272, 52, 26, 8)
    out.append(poly(lip, fill=d.linear(0, 214, 0, 266, [(0, "#d98ab3"), (1, "#b9669a")])))
    for (x, y, s) in [(56, 60, 16), (360, 70, 12), (350, 170, 10)]:
        out.append(poly(star_pts(x, y, s, s * 0.3, 4), fill="#ffffff"))
        out.append(poly(star_pts(x, y, s * 0.7, s * 0.2, 4), fill="#ffcf4d"))
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------
# Splash and logo


def logo(d, cx, cy, size=120):
    out = []
    # A polish bottle stands in for the Q's tail... no: a little bottle sits above the name.
    out.append(lettering("LACQUERIA", cx, cy, size, fill="#ffffff", outline="#e0578f", ow=size * 0.2,
                         weight=0.26))
    return "\n".join(out)


def logo_doc():
    d = Doc(980, 460)
    # The mark: a polish bottle with a heart, between two sparkles.
    bx, by = 490, 150
    d.add(ellipse(bx, by + 128, 100, 16, fill=SHADOW, fo=0.15))
    d.add(rect(bx - 78, by, 156, 130, 38, fill=d.linear(bx - 78, 0, bx + 78, 0, [(0, "#ffa8cb"), (1, "#ec5f98")]),
               stroke="#c94a80", sw=7))
    d.add(rect(bx - 50, by - 30, 100, 36, 10, fill="#f6dceb", stroke="#c94a80", sw=7))
    d.add(rect(bx - 32, by - 128, 64, 100, 18, fill=d.linear(0, by - 128, 0, by - 28, [(0, "#b49ae0"), (1, "#7a5cbd")]),
               stroke="#5d4196", sw=7))
    d.add(rect(bx - 22, by - 116, 12, 70, 6, fill="#ffffff", fo=0.45))
    d.add(rect(bx - 58, by + 20, 22, 80, 11, fill="#ffffff", fo=0.5))
    d.add(poly(heart_pts(bx + 8, by + 66, 30), fill="#ffffff", fo=0.92))
    for (x, y, s) in [(bx - 150, by - 50, 30), (bx + 146, by - 80, 22), (bx + 170, by + 40, 14)]:
        d.add(poly(star_pts(x, y, s, s * 0.3, 4), fill="#ffcf4d"))
    d.add(lettering("LACQUERIA", 490, 380, 96, fill="#ffffff", outline="#e0578f", ow=24, weight=0.27))
    return d


def splash_bg():
    d = Doc(SCREEN_W, SCREEN_H)
    d.add(background(d, 0))
    for k in range(10):
        a = k * 36
        d.add(poly([(540, 760)] + arc_pts(540, 760, 1400, 1400, a, a + 14, 2), fill="#ffffff", fo=0.12))
    return d


def privacy_link():
    d = Doc(640, 90)
    d.add(lettering("PRIVACY POLICY", 320, 38, 34, fill="#7a4270", shadow=False, shine=False, weight=0.2))
    d.add(path(f"M{n(320 - text_width('PRIVACY POLICY', 34) / 2)},72 L{n(320 + text_width('PRIVACY POLICY', 34) / 2)},72",
               stroke="#7a4270", sw=4, cap="round"))
    return d


# ---------------------------------------------------------------------------------------------
# Hints


def hint_hand():
    d = Doc(240, 300)
    d.add(hands.pointing_hand(d))
    return d


def finger_marker():
    """Where a ring goes: a soft ring of dashes around a plus, for the finger markers."""
    d = Doc(150, 150)
    d.add(circle(77, 80, 62, fill=SHADOW, fo=0.14))
    d.add(circle(75, 75, 62, fill=d.radial(75, 75, 62, [(0, "#ffffff", 0.85), (1, "#ffd1e2", 0.75)])))
    for k in range(12):
        a0 = k * 30
        d.add(path("M" + " L".join(f"{n(x)},{n(y)}" for x, y in arc_pts(75, 75, 56, 56, a0, a0 + 18, 4)),
                   stroke="#f06a9f", sw=9, cap="round"))
    d.add(path("M75,50 L75,100 M50,75 L100,75", stroke="#f06a9f", sw=12, cap="round"))
    return d


def hint_bubble():
    """A speech bubble for the tutorial's messages (the words are a text widget over it)."""
    d = Doc(640, 220)
    d.add(rect(14, 22, 612, 170, 70, fill=SHADOW, fo=0.16))
    d.add(rect(10, 10, 612, 170, 70, fill=d.linear(0, 10, 0, 180, [(0, "#ffffff"), (1, "#fde7f0")]),
               stroke="#f06a9f", sw=7))
    d.add(poly([(300, 176), (340, 214), (352, 176)], fill="#fde7f0", stroke="#f06a9f", sw=7, join="round"))
    d.add(rect(300, 168, 56, 12, fill="#fde7f0"))
    d.add(ellipse(150, 40, 90, 12, fill="#ffffff", fo=0.6))
    return d


def hint_glow():
    """A glowing frame around what the tutorial asks for next."""
    d = Doc(1100, 460)
    for k, (sw, so) in enumerate([(34, 0.18), (22, 0.3), (10, 0.75)]):
        d.add(rect(22, 22, 1056, 416, 70, stroke="#ffcf4d" if k < 2 else "#fff2a0", sw=sw, so=so))
    for (x, y, sz) in [(60, 40, 26), (1040, 60, 22), (1030, 420, 28), (70, 410, 20)]:
        d.add(poly(star_pts(x, y, sz, sz * 0.35, 4), fill="#ffcf4d"))
    return d


def arrow(direction):
    d = Doc(160, 160)
    body = [(80, 14), (146, 80), (106, 80), (106, 146), (54, 146), (54, 80), (14, 80)]
    rot = {"up": 0, "right": 90, "down": 180, "left": 270}[direction]
    body = transform_pts(body, rot=rot, ox=80, oy=80)
    d.add(poly(transform_pts(body, 4, 8), fill=SHADOW, fo=0.18, stroke=SHADOW, sw=10, so=0.18, join="round"))
    d.add(poly(body, fill=d.linear(0, 14, 0, 146, [(0, "#ffb3cf"), (1, "#f06a9f")]), stroke="#ffffff", sw=10,
               join="round"))
    return d


# ---------------------------------------------------------------------------------------------
# House ads: three made-up games of our own.

GAMES = [
    ("BUBBLE BAKERY", "#ffb3cf", "#f06a9f", "cupcake"),
    ("PETAL PUZZLE", "#a8e6cf", "#3fae86", "flower"),
    ("STAR PUPS", "#c9b6ec", "#7a5cbd", "pup"),
]


def game_art(d, kind, cx, cy, s):
    out = []
    if kind == "cupcake":
        out.append(group(nails.sticker(d, 6), f"translate({n(cx - 100 * s)},{n(cy - 180 * s)}) scale({n(s)})"))
    elif kind == "flower":
        out.append(group(nails.art(d, 0), f"translate({n(cx - 100 * s)},{n(cy - 180 * s)}) scale({n(s)})"))
    else:
        out.append(group(nails.sticker(d, 4), f"translate({n(cx - 100 * s)},{n(cy - 180 * s)}) scale({n(s)})"))
        out.append(poly(star_pts(cx + 60 * s, cy - 60 * s, 22 * s, 9 * s), fill="#ffd95e", stroke=INK, sw=2 * s))
    return "\n".join(out)


def ad_banner(g):
    name, light, dark, kind = GAMES[g]
    d = Doc(320, 50)
    d.add(rect(0, 0, 320, 50, fill=d.linear(0, 0, 320, 0, [(0, lighten(light, 0.4)), (1, light)])))
    d.add(rect(4, 4, 42, 42, 10, fill="#ffffff"))
    d.add(game_art(d, kind, 25, 25, 0.3))
    d.add(lettering(name, 150, 25, 14, fill="#ffffff", outline=dark, ow=4, weight=0.26, shine=False))
    d.add(rect(250, 10, 62, 30, 15, fill=dark))
    d.add(lettering("PLAY", 281, 25, 11, fill="#ffffff", shadow=False, shine=False, weight=0.26))
    return d


def ad_mrec(g):
    name, light, dark, kind = GAMES[g]
    d = Doc(300, 250)
    d.add(rect(0, 0, 300, 250, fill=d.linear(0, 0, 0, 250, [(0, lighten(light, 0.5)), (1, light)])))
    for k in range(8):
        d.add(circle((k * 83) % 300, (k * 47) % 250, 14 + k % 3 * 8, fill="#ffffff", fo=0.35))
    d.add(game_art(d, kind, 150, 100, 0.9))
    d.add(lettering(name, 150, 180, 20, fill="#ffffff", outline=dark, ow=6, weight=0.26))
    d.add(rect(90, 206, 120, 34, 17, fill=dark))
    d.add(lettering("PLAY NOW", 150, 223, 12, fill="#ffffff", shadow=False, shine=False, weight=0.26))
    return d


def ad_full(g):
    name, light, dark, kind = GAMES[g]
    d = Doc(SCREEN_W, SCREEN_H)
    d.add(rect(0, 0, SCREEN_W, SCREEN_H, fill=d.linear(0, 0, 0, SCREEN_H, [(0, lighten(light, 0.55)), (1, light)])))
    for k in range(14):
        a = k * 360 / 14
        d.add(poly([(540, 820)] + arc_pts(540, 820, 1500, 1500, a, a + 12, 2), fill="#ffffff", fo=0.18))
    d.add(circle(540, 820, 380, fill="#ffffff", fo=0.6))
    d.add(game_art(d, kind, 540, 820, 3.6))
    size = min(96, 900 / text_width(name, 1))
    d.add(lettering(name, 540, 1340, size, fill="#ffffff", outline=dark, ow=size * 0.27, weight=0.27))
    d.add(lettering("FREE TO PLAY", 540, 1470, 44, fill=dark, shadow=False, shine=False))
    d.add(rect(290, 1600, 500, 170, 85, fill=shade(dark, 0.25)))
    d.add(rect(290, 1588, 500, 170, 85, fill=d.linear(0, 1588, 0, 1758, [(0, lighten(dark, 0.25)), (1, dark)])))
    d.add(lettering("PLAY", 540, 1673, 70, fill="#ffffff", outline=shade(dark, 0.4)))
    return d


# ---------------------------------------------------------------------------------------------


def interface_files():
    files = []
    rb = [("play", "#f78fb3"), ("privacy", "#b59be0"), ("more_games", "#8fc7ee"), ("rate", "#ffc94d"),
          ("music_on", "#8fd6b4"), ("music_off", "#c9bfd6"), ("exit", "#f5a48f"), ("settings", "#b59be0"),
          ("settings_close", "#b59be0"), ("home", "#f78fb3"), ("replay", "#8fd6b4"), ("store", "#ffb27a"),
          ("capture", "#8fc7ee"), ("save_gallery", "#8fd6b4"), ("hand", "#f78fb3"), ("close", "#f5a48f"),
          ("remove", "#f5a48f"), ("undo", "#b59be0")]
    glyphs = {"settings_close": "close"}
    for name, col in rb:
        files.append((f"ui/btn_{name}.svg", round_button(name, col, glyph=glyphs.get(name))))
    files.append(("ui/btn_play_wide.svg", pill_button("PLAY", "#f78fb3", 520, 190, glyph="play")))
    files.append(("ui/btn_album.svg", pill_button("MY ART", "#b59be0", 440, 150, glyph="tab_bg")))
    files.append(("ui/btn_ok.svg", pill_button("OK", "#8fd6b4", 360, 160)))
    files.append(("ui/btn_apply.svg", pill_button("APPLY", "#f78fb3", 420, 160, glyph="check")))
    files.append(("ui/btn_done.svg", pill_button("DONE", "#8fc7ee", 420, 160, glyph="check")))
    files.append(("ui/btn_yes.svg", pill_button("YES", "#8fd6b4", 360, 160)))
    files.append(("ui/btn_no.svg", pill_button("NO", "#f5a48f", 360, 160)))
    files.append(("ui/btn_save.svg", pill_button("SAVE", "#8fc7ee", 420, 160, glyph="save_gallery")))
    files.append(("ui/btn_next.svg", pill_button("NEXT", "#f78fb3", 420, 160)))
    files.append(("ui/btn_rate_yes.svg", pill_button("RATE", "#ffc94d", 360, 160)))
    files.append(("ui/btn_later.svg", pill_button("LATER", "#c9bfd6", 360, 160)))
    files.append(("ui/btn_never.svg", pill_button("NEVER", "#f5a48f", 360, 160)))
    files.append(("ui/spinner.svg", spinner()))
    files.append(("ui/sparkle.svg", sparkle()))
    for k, (g, c) in enumerate([("tab_skin", "#f78fb3"), ("tab_bg", "#8fc7ee"), ("tab_shape", "#b59be0"),
                                ("tab_design", "#ffb27a"), ("tab_ring", "#ffc94d")]):
        files.append((f"ui/footer_tab{k}.svg", tab_button(g, c)))
    for k, (g, c) in enumerate([("tab_polish", "#f78fb3"), ("tab_pattern", "#b59be0"), ("tab_art", "#8fc7ee"),
                                ("tab_sticker", "#ffb27a"), ("tab_stone", "#8fd6b4")]):
        files.append((f"ui/panel_tab{k}.svg", tab_button(g, c)))
    for k in range(3):
        files.append((f"ui/brush{k}.svg", round_button(f"brush{k}", "#c9b6ec", 140)))
    files.append(("ui/toggle_on.svg", toggle(True)))
    files.append(("ui/toggle_off.svg", toggle(False)))
    files.append(("ui/lock.svg", lock_badge()))
    files.append(("ui/star_filled.svg", star_doc(True)))
    files.append(("ui/star_empty.svg", star_doc(False)))
    files.append(("ui/marker.svg", finger_marker()))

    files.append(("panel/footer_slider.svg", footer_slider()))
    files.append(("panel/footer.svg", footer_bar()))
    files.append(("panel/footer_tray.svg", footer_tray()))
    files.append(("panel/closeup.svg", closeup_panel()))
    # The pop-up's heading and message are text widgets: the ribbon is left blank for them.
    files.append(("panel/popup.svg", panel_doc(900, 700, "", LAVENDER, pad_top=70)))
    files.append(("panel/rate.svg", panel_doc(900, 800, "RATE US", BUTTER, rate_panel, pad_top=70)))
    files.append(("panel/welcome.svg", panel_doc(900, 1000, "WELCOME", PINK, welcome_panel, pad_top=70)))
    files.append(("panel/apply_all.svg", panel_doc(880, 640, "ALL NAILS?", MINT, apply_all, pad_top=70)))
    files.append(("panel/picture.svg", picture_panel()))
    files.append(("panel/unlock.svg", panel_doc(900, 1100, "NEW ITEM!", BUTTER, unlock_panel, pad_top=70)))
    files.append(("panel/tutorial_end.svg", panel_doc(880, 900, "WELL DONE!", PEACH, tutorial_end, pad_top=70)))
    files.append(("panel/loading.svg", overlay("loading")))
    files.append(("panel/waiting.svg", overlay("waiting")))
    files.append(("panel/no_ad.svg", panel_doc(880, 640, "NO AD YET", LAVENDER, no_ad, pad_top=70)))

    files.append(("splash/bg.svg", splash_bg()))
    files.append(("splash/logo.svg", logo_doc()))
    files.append(("splash/btn_accept.svg", pill_button("ACCEPT", "#f78fb3", 520, 180, glyph="check")))
    files.append(("splash/btn_decline.svg", pill_button("NO THANKS", "#c9bfd6", 520, 180)))
    files.append(("splash/privacy_link.svg", privacy_link()))

    files.append(("hint/hand.svg", hint_hand()))
    files.append(("hint/bubble.svg", hint_bubble()))
    files.append(("hint/glow.svg", hint_glow()))
    for dname in ("up", "down", "left", "right"):
        files.append((f"hint/arrow_{dname}.svg", arrow(dname)))

    for g in range(3):
        files.append((f"ads/banner{g}.svg", ad_banner(g)))
        files.append((f"ads/mrec{g}.svg", ad_mrec(g)))
        files.append((f"ads/full{g}.svg", ad_full(g)))
    return files
