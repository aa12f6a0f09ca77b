#!/usr/bin/env python3
"""Writes every sprite of Lacqueria as SVG under assets/sprites/, one folder per family.

    python3 tools/artgen/artgen.py            # regenerate assets/sprites/
    python3 tools/artgen/artgen.py --out DIR  # write somewhere else

Deterministic: the same script gives byte-identical files. Standard library only.
"""

import argparse
import json
import re
import os
import shutil
import sys

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hands  # noqa: E402
import nails  # noqa: E402
import ui  # noqa: E402
from svgkit import Doc, group, lighten, n, poly, rect, shade  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Families that the scene builders load by index, and how many each has. artcheck holds the same table.
COUNTS = {
    "skin": 4, "finger": 4, "bg": 6, "ring": 10, "ringset": 10, "simplenail": 10, "nail_des": 10,
    "nail": 1, "color": 20, "nailcolor": 20, "pattren": 5, "art": 14, "stone": 12, "sticker": 12,
}

# The ten catalogue families with their lock-key prefixes; a thumbnail per item is thumb/<key>.svg.
# The families and their item counts, from the one list the game's lock table is built from too.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "catalogue.json")) as _f:
    CATALOGUE = [(f["prefix"], f["count"]) for f in json.load(_f)["families"]]


class Writer:
    def __init__(self, root):
        self.root = root
        self.files = []

    def svg(self, rel, doc):
        self.text(rel, doc.text())

    def text(self, rel, content):
        full = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8", newline="\n") as f:
            f.write(content)
        self.files.append(rel)

    def json(self, rel, data):
        text = json.dumps(data, indent=2)
        # Keep short number pairs such as [x, y] on one line.
        text = re.sub(r"\[\s+(-?[\d.]+),\s+(-?[\d.]+)\s+\]", r"[\1, \2]", text)
        self.text(rel, text + "\n")


def nail_doc(draw):
    d = Doc(nails.NAIL_W, nails.NAIL_H)
    d.add(draw(d))
    return d


# ---------------------------------------------------------------------------------------------
# Item pictures, shared by the families and their thumbnails.

def item_body(d, family, i):
    """The picture of catalogue item i of a family, in that family's own canvas."""
    if family == "skin":
        return hands.hand(d, hands.SKINS[i][1])
    if family == "bg":
        return ui.background(d, i)
    if family == "ring":
        return nails.ring(d, i)
    if family == "simplenail":
        return simple_nail(d, i)
    if family == "nail_des":
        return nails.design_nail(d, i)
    if family == "color":
        return nails.painted_nail(d, nails.POLISH[i][1])
    if family == "pattren":
        return nails.pattern(d, i)
    if family == "art":
        return nails.art(d, i)
    if family == "stone":
        return nails.stone(d, i)
    if family == "sticker":
        return nails.sticker(d, i)
    raise KeyError(family)


# A soft polish per plain shape, so the shapes tell apart in the panel; the first is the default nude.
SHAPE_TINTS = ["#f7c6cf", "#f4a7b9", "#ffc9b0", "#c9b8ee", "#ffd3e0", "#b9ead8", "#a9d6f5", "#f6c1d8", "#e0485f",
               "#d9c8f2"]


def simple_nail(d, i):
    name, make = nails.SHAPES[i]
    body = nails.plain_nail(d, make(), SHAPE_TINTS[i])
    if name == "edge":
        # The edge shape has a raised ridge down its middle.
        body += "\n" + poly([(100, 22), (106, 60), (103, 250), (97, 250), (94, 60)], fill="#ffffff", fo=0.5)
    return body


def canvas_of(family):
    if family == "skin":
        return hands.HAND_W, hands.HAND_H
    if family == "bg":
        return 1080, 1920
    if family == "ring":
        return nails.RING_W, nails.RING_H
    return nails.NAIL_W, nails.NAIL_H


# Which part of the item's canvas the thumbnail frames (x, y, w, h).
THUMB_VIEW = {
    "skin": (60, 150, 960, 1250), "bg": (0, 0, 1080, 1920), "ring": (30, 2, 140, 140),
    "simplenail": (0, 0, 200, 320), "nail_des": (0, 0, 200, 320), "color": (0, 0, 200, 320),
    "pattren": (0, 0, 200, 320), "art": (30, 110, 140, 140), "stone": (40, 140, 120, 120),
    "sticker": (25, 105, 150, 150),
}

THUMB = 160


def thumbnail(family, i):
    d = Doc(THUMB, THUMB)
    tint = ui.PASTELS[(i + len(family)) % len(ui.PASTELS)]
    d.add(rect(8, 12, 148, 148, 30, fill="#5a2a4a", fo=0.14))
    d.add(rect(4, 4, 152, 152, 30, fill=d.linear(0, 4, 0, 156, [(0, "#ffffff"), (1, lighten(tint, 0.35))]),
               stroke=shade(tint, 0.15), sw=5))
    vx, vy, vw, vh = THUMB_VIEW[family]
    box = 124 if family != "bg" else 132
    s = min(box / vw, box / vh)
    ox = (THUMB - vw * s) / 2 - vx * s
    oy = (THUMB - vh * s) / 2 - vy * s
    body = item_body(d, family, i) if family != "ring" else nails.ring_upright(d, i, 100, 80, 44)
    if family == "pattren":
        # A pattern is shown on a softly polished nail, as the player will see it.
        body = nails.painted_nail(d, "#f4a7b9") + "\n" + body
    if family == "bg":
        ox, oy = (THUMB - vw * s) / 2, (THUMB - vh * s) / 2
        d.add(rect(ox - 3, oy - 3, vw * s + 6, vh * s + 6, 8, fill="#ffffff"))
    d.add(rect(18, 14, 56, 14, 7, fill="#ffffff", fo=0.55))
    d.add(group(body, f"translate({n(ox)},{n(oy)}) scale({n(s)})"))
    return d


# ---------------------------------------------------------------------------------------------

def generate(root):
    w = Writer(root)
    for i, (name, tone) in enumerate(hands.SKINS):
        d = Doc(hands.HAND_W, hands.HAND_H)
        d.add(hands.hand(d, tone))
        w.svg(f"skin/skin{i}.svg", d)
        d = Doc(hands.FINGER_W, hands.FINGER_H)
        d.add(hands.closeup_finger(d, tone))
        w.svg(f"finger/finger{i}.svg", d)
    data = hands.nail_data()
    data["skins"] = [{"index": i, "name": nm, "hex": c} for i, (nm, c) in enumerate(hands.SKINS)]
    w.json("skin/nails.json", data)
    w.json("finger/nail.json", {
        "image": "finger<N>.svg", "image_size": [hands.FINGER_W, hands.FINGER_H],
        "origin": "top-left, x to the right, y down, in pixels of the finger SVG",
        "nail_canvas": [nails.NAIL_W, nails.NAIL_H],
        "nail_rect": hands.closeup_nail_rect(),
        "placement": "draw a nail picture (nail_canvas sized) scaled into nail_rect, upright",
    })

    for i in range(6):
        d = Doc(1080, 1920)
        d.add(ui.background(d, i))
        w.svg(f"bg/bg{i}.svg", d)
    for i in range(10):
        w.svg(f"simplenail/simplenail{i}.svg", nail_doc(lambda d, i=i: item_body(d, "simplenail", i)))
        w.svg(f"nail_des/nail_des{i}.svg", nail_doc(lambda d, i=i: nails.design_nail(d, i)))
        d = Doc(nails.RING_W, nails.RING_H)
        d.add(nails.ring(d, i))
        w.svg(f"ring/ring{i}.svg", d)
        d = Doc(ui.RINGSET_W, ui.RINGSET_H)
        d.add(ui.ringset_panel(d, i))
        w.svg(f"ringset/ringset{i}.svg", d)
    w.svg("nail/nail0.svg", nail_doc(lambda d: nails.natural_nail(d)))
    for i, (name, hexc) in enumerate(nails.POLISH):
        w.svg(f"color/color{i}.svg", nail_doc(lambda d, c=hexc: nails.polish_layer(d, c)))
        w.svg(f"nailcolor/nailcolor{i}.svg", nail_doc(lambda d, c=hexc: nails.painted_nail(d, c)))
    w.json("color/colors.json", {
        "note": "polish colour i: color<i>.svg is the polish layer, nailcolor/nailcolor<i>.svg the painted nail",
        "colors": [{"index": i, "name": nm, "hex": c} for i, (nm, c) in enumerate(nails.POLISH)]})
    for i in range(5):
        w.svg(f"pattren/pattren{i}.svg", nail_doc(lambda d, i=i: nails.pattern(d, i)))
    for i in range(14):
        w.svg(f"art/art{i}.svg", nail_doc(lambda d, i=i: nails.art(d, i)))
    for i in range(12):
        w.svg(f"stone/stone{i}.svg", nail_doc(lambda d, i=i: nails.stone(d, i)))
        w.svg(f"sticker/sticker{i}.svg", nail_doc(lambda d, i=i: nails.sticker(d, i)))

    names = {
        "skin": [s[0] for s in hands.SKINS], "bg": ui.BG_NAMES, "ring": [r[0] for r in nails.RINGS],
        "simplenail": [s[0].capitalize() for s in nails.SHAPES], "nail_des": [x[3] for x in nails.DESIGNS],
        "color": [c[0] for c in nails.POLISH], "pattren": nails.PATTERN_NAMES, "art": nails.ART_NAMES,
        "stone": [s[0] for s in nails.STONES], "sticker": nails.STICKER_NAMES,
    }
    items = []
    for family, count in CATALOGUE:
        assert len(names[family]) == count, family
        for i in range(count):
            w.svg(f"thumb/{family}{i}.svg", thumbnail(family, i))
            items.append({"key": f"{family}{i}", "family": family, "index": i, "name": names[family][i]})
    w.json("thumb/items.json", {"note": "one thumbnail per catalogue item, thumb/<lock key>.svg",
                                "items": items})

    for rel, doc in ui.interface_files():
        w.svg(rel, doc)
    return w.files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(REPO, "assets", "sprites"))
    args = ap.parse_args()
    # Start from an empty tree so a renamed or dropped sprite does not linger; the README is kept.
    readme = os.path.join(args.out, "README.md")
    kept = open(readme, encoding="utf-8").read() if os.path.exists(readme) else None
    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    files = generate(args.out)
    if kept is not None:
        with open(readme, "w", encoding="utf-8") as f:
            f.write(kept)
    print(f"artgen: wrote {len(files)} files under {args.out}")


if __name__ == "__main__":
    main()
