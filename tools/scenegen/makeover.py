#!/usr/bin/env python3
"""Writes the makeover scene (build index 3) and its prefabs from the game's tables.

    python3 tools/scenegen/makeover.py            # rewrite assets/scenes/makeover.json and prefabs
    python3 tools/scenegen/makeover.py --out DIR  # write DIR/makeover.json and DIR/prefabs/*.json
    python3 tools/scenegen/makeover.py --check    # exit 1 if the committed files differ

The item counts come from assets/catalogue.json, the nail and ring boxes of the whole hand from
assets/sprites/skin/nails.json and the close-up nail from assets/sprites/finger/nail.json, so a
new catalogue item or a redrawn hand needs only a new run. Deterministic; standard library only.

The layout is made for the 1080 x 1920 reference with y up: the top bar (settings and its four
menu buttons, the capture button), the hand in the middle, the footer above the 130 px banner
strip, the open footer panel above the footer's tabs.
"""

import argparse
import json
import math
import os
import re
import sys

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(REPO, "assets")

PREFABS = ("finger_set", "catalogue_button", "lock_badge", "worn_ring", "ringset_ring", "menu_button",
           "pointing_hand", "dim_overlay")

# --- tables ------------------------------------------------------------------------------------


def load_json(*parts):
    with open(os.path.join(ASSETS, *parts), encoding="utf-8") as f:
        return json.load(f)


CATALOGUE = {f["prefix"]: f for f in load_json("catalogue.json")["families"]}
NAILS = load_json("sprites", "skin", "nails.json")
CLOSEUP_NAIL = load_json("sprites", "finger", "nail.json")["nail_rect"]


def count(prefix):
    return CATALOGUE[prefix]["count"]


def first_locked(prefix):
    return CATALOGUE[prefix]["first_locked"]


# The item a finished makeover opens, by play count: within a family in index order.
UNLOCK_ORDER = [
    "skin2", "bg3", "simplenail3", "ring3", "nail_des3", "skin3", "bg4", "simplenail4", "ring4", "nail_des4",
    "color4", "pattren4", "art4", "stone3", "sticker3", "bg5", "ring5", "ring6", "ring7", "nail_des5",
    "nail_des6", "nail_des7", "color5", "color6", "color7", "stone4", "stone5", "stone6", "sticker4", "sticker5",
    "sticker6", "art5", "art6", "art7", "art8", "art9", "art10", "art11", "art12", "art13",
    "ring8", "ring9", "nail_des8", "nail_des9", "simplenail5", "simplenail6", "simplenail7", "simplenail8",
    "simplenail9", "color8", "color9", "color10", "color11", "color12", "stone7", "stone8", "stone9", "stone10",
    "stone11", "sticker7", "sticker8", "sticker9", "sticker10", "sticker11", "color13", "color14", "color15",
    "color16", "color17", "color18", "color19",
]

SCREEN_W, SCREEN_H = 1080, 1920
BANNER = 130                      # the bottom strip stays free for the banner
HAND_SCALE = 0.85                 # the hand picture (1080 x 1400) on screen
HAND_TOP = 1710                   # its top edge, under the top bar
HAND_W, HAND_H = NAILS["image_size"]
FINGERS = 5
FOOTER_Y, FOOTER_H = BANNER, 220  # the footer bar with its tabs
TRAY_Y, TRAY_H = 340, 440         # an open footer panel
THUMB = 160                       # thumbnails, the lock badge on their top-right corner
THUMB_STEP = 196
BADGE = 64
ROUND = 180                       # round buttons of the top bar
MENU = 150                        # the four menu buttons that slide out of the settings button
MENU_OUT = [180, 345, 510, 675]   # how far right of the settings button each comes to rest
TOP_Y = SCREEN_H - 110            # centre line of the top bar

DIM = [0.36, 0.16, 0.34, 0.5]     # the veil behind an overlay card
INK = [0.42, 0.2, 0.4, 1]
CLEAR = [1, 1, 1, 0]

SOUNDS = {
    "camerasound": "camera", "ButtonSound": "button",
    "FootSteps": ["footstep0", "footstep1", "footstep2", "footstep3"],
    "WalkingFootSteps": ["walk0", "walk1", "walk2", "walk3"],
    "objectsound": "object", "Achievement": "achievement", "locksound": "lock",
}

# Footer tabs and their panels, by panel index: what the panel lists and which operation its
# items call.
FOOTER = [
    ("skin", "skinToneSelection", "skintone_lock"),
    ("bg", "bg_img_change", "bg_lock"),
    ("simplenail", "simplenalSelection", "simplenail_lock"),
    ("nail_des", "naildesginsSelection", "desgn_lock"),
    ("ring", "ringbtn", "Ring_lock"),
]

# The whole hand's decoration lists: field, sprite folder and catalogue prefix of the items.
DECORATIONS = [
    ("nailcolor", "nailcolor", "color"),
    ("pattrendesgin", "pattren", "pattren"),
    ("nailart", "art", "art"),
    ("stickerpanels", "sticker", "sticker"),
    ("stonepanel", "stone", "stone"),
]

# The close-up panels, in panel order: polish, patterns, art, stones, stickers. Their items are
# named after the operations the close-up binds them to.
CLOSEUP = [
    ("color", "color_lock", lambda i: "c2" if i == 1 else f"color{i + 1}"),
    ("pattren", "pattren_lock", lambda i: f"pattrenimageselected_{i}"),
    ("art", "art_lock", lambda i: f"naildesginSelected_{i}"),
    ("stone", "stone_lock", lambda i: f"stoneSelected_{i}"),
    ("sticker", "sticker_lock", lambda i: f"stickerselected_{i}"),
]


# --- helpers -----------------------------------------------------------------------------------


def r1(v):
    """Numbers as the file writes them: whole numbers without a fraction, else one decimal place."""
    v = round(v, 1)
    return int(v) if v == int(v) else v


def obj(name, rect=None, components=None, children=None, active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    if rect is not None:
        o["rect"] = rect
    for key in ("rotation", "scale"):
        if key in extra and extra[key] is not None:
            o[key] = extra[key]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def at(x, y, w, h, anchor=(0.5, 0.5), pivot=None):
    rect = {"anchor": list(anchor), "size": [r1(w), r1(h)], "pos": [r1(x), r1(y)]}
    if pivot is not None:
        rect["pivot"] = list(pivot)
    return rect


def screen(x, y, w, h):
    """A rectangle centred on a point of the reference screen (origin lower-left)."""
    return at(x, y, w, h, anchor=(0, 0))


def image(sprite, raycast=False, color=None, preserve=False):
    c = {"type": "Image", "sprite": sprite}
    if color is not None:
        c["color"] = color
    if preserve:
        c["preserve_aspect"] = True
    if not raycast:
        c["raycast_target"] = False
    return c


def button(*bindings):
    return {"type": "Button", "on_click": [dict(b) for b in bindings]}


def call(op, arg=None, target="GameManager"):
    b = {"target": target, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def text(words, size=48, color=None, bold=True):
    return {"type": "Text", "text": words, "font_size": size, "color": color or INK, "alignment": "MiddleCenter",
            "wrap": True, "bold": bold, "raycast_target": False}


def clip(name, tracks, loop=False):
    c = {"name": name}
    if loop:
        c["loop"] = True
    c["tracks"] = tracks
    return c


def bob():
    """The gentle pulse of every pointing hand and marker."""
    return {"type": "TweenAnimation",
            "settings": {"type": "Scale", "to": [1.08, 1.08, 1], "duration": 0.5, "ease": "InOutQuad", "loops": -1,
                      "loop_type": "Yoyo"}}


def hand_point(x, y):
    """A point of the hand picture (origin top-left, y down) in the hand container's frame."""
    return x - HAND_W / 2, HAND_H / 2 - y


def hand_to_screen(x, y):
    return SCREEN_W / 2 + HAND_SCALE * (x - HAND_W / 2), HAND_TOP - HAND_SCALE * y


def box_rect(box, size=None):
    """A nail or ring box of nails.json as a rectangle and rotation in the hand container."""
    x, y = hand_point(*box["centre"])
    w, h = size or box["size"]
    return at(x, y, w, h), r1(-box["angle"])


def grid(n, per_row, step_x, step_y, centre_y=0):
    """Centres of n cells in rows of at most per_row, each row centred, rows from the top."""
    rows = [per_row] * (n // per_row) + ([n % per_row] if n % per_row else [])
    out = []
    for r, k in enumerate(rows):
        y = centre_y + ((len(rows) - 1) / 2 - r) * step_y
        for c in range(k):
            out.append(((c - (k - 1) / 2) * step_x, y))
    return out


def rows_for(n, most):
    rows = math.ceil(n / most)
    return math.ceil(n / rows)


# --- prefabs -----------------------------------------------------------------------------------


def prefab_finger_set():
    """Five pictures, one on each nail of the whole hand; instances name their sprites."""
    fingers = []
    for f in NAILS["fingers"]:
        rect, rot = box_rect(f)
        fingers.append(obj(f"finger{f['index']}", rect, rotation=rot))
    return obj("finger_set", {"stretch": 0}, children=fingers)


def prefab_catalogue_button():
    return obj("item", at(0, 0, THUMB, THUMB), [image("thumb/skin0", raycast=True), button()])


def prefab_lock_badge():
    return obj("badge", at(-14, -14, BADGE, BADGE, anchor=(1, 1)), [image("ui/lock")])


def prefab_worn_ring():
    pop = {"ScaleX": [[0, 0.6], [0.22, 1.15, "OutQuad"], [0.4, 1, "InOutQuad"]],
           "ScaleY": [[0, 0.6], [0.22, 1.15, "OutQuad"], [0.4, 1, "InOutQuad"]]}
    return obj("ring", at(0, 0, 100, 65), [image("ring/ring0"), {"type": "Animation", "clips": [clip("Ring1", pop)]}],
               active=False)


def prefab_ringset_ring():
    chosen = {"ScaleX": [[0, 1], [0.15, 1.25, "OutQuad"], [0.35, 1.1, "InOutQuad"]],
              "ScaleY": [[0, 1], [0.15, 1.25, "OutQuad"], [0.35, 1.1, "InOutQuad"]],
              "Rotation": [[0, 0], [0.1, -8], [0.2, 8], [0.32, 0]]}
    rest = {"ScaleX": [[0, 1]], "ScaleY": [[0, 1]], "Rotation": [[0, 0]]}
    return obj("ring", at(0, 0, 150, 114), [image("ringset/ringset0", raycast=True), button(),
                                           {"type": "Animation", "clips": [clip("Ring1", chosen), clip("Ring2", rest)]}])


def prefab_menu_button():
    """Rests hidden under the settings button; its clips slide it out to the right and back."""
    return obj("menubtn", at(0, 0, MENU, MENU), [image("ui/btn_home", raycast=True, color=CLEAR), button(),
                                                {"type": "Animation"}])


def prefab_pointing_hand():
    return obj("hint", at(0, 0, 192, 240, anchor=(0, 0)), [image("hint/hand"), bob()], active=False)


def prefab_dim_overlay():
    """A veil over the whole screen that takes every tap, for the overlay cards."""
    return obj("overlay", {"stretch": 0}, [image(None, raycast=True, color=DIM)], active=False)


def prefabs():
    return {
        "finger_set": prefab_finger_set(),
        "catalogue_button": prefab_catalogue_button(),
        "lock_badge": prefab_lock_badge(),
        "worn_ring": prefab_worn_ring(),
        "ringset_ring": prefab_ringset_ring(),
        "menu_button": prefab_menu_button(),
        "pointing_hand": prefab_pointing_hand(),
        "dim_overlay": prefab_dim_overlay(),
    }


def finger_set(name, sprite=None, slots_shown=True, active=True):
    """An instance of finger_set: `sprite(i)` names finger i's picture (None: no picture)."""
    o = {"prefab": "finger_set", "name": name}
    if not active:
        o["active"] = False
    overrides = {}
    for i in range(FINGERS):
        change = {}
        if not slots_shown:
            change["active"] = False
        if sprite is not None:
            change["components"] = [image(sprite(i))]
        if change:
            overrides[f"finger{i}"] = change
    if overrides:
        o["overrides"] = overrides
    return o


def pointing_hand(name, tip_x, tip_y, down=False, active=False):
    """A pointing hand whose fingertip touches (tip_x, tip_y) on the reference screen, from below
    (pointing up) or from above (down)."""
    # The fingertip sits at (96, 14) of the 240 x 300 picture, drawn at 0.8.
    dx, dy = 0.8 * (120 - 96), 0.8 * (150 - 14)
    if down:
        x, y = tip_x - dx, tip_y + dy
    else:
        x, y = tip_x + dx, tip_y - dy
    o = {"prefab": "pointing_hand", "name": name, "rect": {"pos": [r1(x), r1(y)]}}
    if down:
        o["rotation"] = 180
    if active:
        o["active"] = True
    return o


# --- the whole hand ----------------------------------------------------------------------------


def the_hand():
    children = []
    for i in range(count("skin")):
        children.append(obj(f"skincolorimg{i}", {"stretch": 0}, [image(f"skin/skin{i}")], active=i == 0))
    for f in NAILS["fingers"]:
        rect, rot = box_rect(f)
        children.append(obj(f"defaultnails{f['index']}", rect, [image("nail/nail0")], active=False, rotation=rot))
    for i in range(count("simplenail")):
        children.append(finger_set(f"simplenails{i}", lambda k, i=i: f"simplenail/simplenail{i}", active=i == 0))
    for i in range(count("nail_des")):
        children.append(finger_set(f"naildesginsimg{i}", lambda k, i=i: f"nail_des/nail_des{i}", active=False))
    # Container k of a decoration list holds selection number k on the five fingers; container 0
    # (nothing chosen) has its five slots and no picture.
    for field, folder, prefix in DECORATIONS:
        children.append(finger_set(f"{field}0", None, slots_shown=False))
        for k in range(1, count(prefix) + 1):
            children.append(finger_set(f"{field}{k}", lambda i, k=k: f"{folder}/{folder}{k - 1}", slots_shown=False))
    # Tap targets over the nails (the close-up binds them), the ring markers above them.
    for f in NAILS["fingers"]:
        rect, rot = box_rect(f, (150, 200))
        children.append(obj(f"touchingfinger{f['index']}", rect, [image(None, raycast=True, color=CLEAR),
                                                                   button(call("fingersclick", f["index"]))],
                            rotation=rot))
    for f in NAILS["fingers"]:
        x, y = hand_point(*f["ring"]["centre"])
        size = 124 / HAND_SCALE
        children.append(obj(f"fingerpos{f['index']}", at(x, y, size, size),
                            [image("ui/marker", raycast=True, color=[1, 1, 1, 0.85]),
                             button(call("ringingcheck", f["index"] + 1)), bob()],
                            active=False))
    # The rings sit over the markers, which stay shown around them; a tap on a ring reaches
    # the marker beneath.
    for f in NAILS["fingers"]:
        b = f["index"] + 1
        rect, rot = box_rect(f["ring"])
        for r in range(count("ring")):
            ring = {"prefab": "worn_ring", "name": f"finger{b}rings{r}", "rect": rect, "rotation": rot,
                    "components": [image(f"ring/ring{r}")]}
            children.append(ring)
    return obj("hand", at(0, HAND_TOP - SCREEN_H, HAND_W, HAND_H, anchor=(0.5, 1), pivot=(0.5, 1)), children=children,
               scale=HAND_SCALE)


def catalogue_item(name, sprite, binding, badge=None, pos=(0, 0), size=THUMB, badge_size=BADGE):
    item = {"prefab": "catalogue_button", "name": name, "rect": {"pos": [r1(pos[0]), r1(pos[1])]},
            "components": [image(sprite, raycast=True)]}
    if size != THUMB:
        item["rect"]["size"] = [size, size]
    if binding is not None:
        item["components"].append(button(binding))
    if badge is not None:
        b = {"prefab": "lock_badge", "name": badge}
        if badge_size != BADGE:
            b["rect"] = {"size": [badge_size, badge_size], "pos": [-10, -10]}
        # The badge starts shown where the family starts locked; the lock checks set it from
        # the saved keys when the scene starts.
        item["children"] = [b]
    return item


def tray_positions(n):
    per_row = rows_for(n, 5)
    return grid(n, per_row, THUMB_STEP, THUMB + 36, centre_y=-15)


def badge_active(prefix, i):
    return i >= first_locked(prefix)


def footer_panel(k, prefix, op, lock):
    n = count(prefix)
    items = []
    for i, (x, y) in enumerate(tray_positions(n)):
        item = catalogue_item(f"{op}_{i}", f"thumb/{prefix}{i}", call(op, i), f"{lock}{i}", (x, y))
        if not badge_active(prefix, i):
            item["children"][0]["active"] = False
        items.append(item)
    if prefix == "ring":
        items += ring_showcase()
    return obj(f"footerslider{k}", at(0, TRAY_Y - (FOOTER_Y + FOOTER_H), SCREEN_W, TRAY_H, anchor=(0.5, 1),
                                      pivot=(0.5, 0)),
               [image("panel/footer_tray", raycast=True)], items, active=False)


def ring_showcase():
    """Above the ring panel: the ring-set panels (one ring set each, five rings on cushions that
    bounce when tapped) and the button that takes every ring off."""
    rings = count("ring")
    panels = []
    for j in range(10):
        cells = []
        for i in range(5):
            design = (j + i) % rings
            cells.append({"prefab": "ringset_ring", "name": f"ringset{j + 1}_{i}",
                          "rect": {"pos": [r1((i - 2.5) * 170), 0]},
                          "components": [image(f"ringset/ringset{design}", raycast=True),
                                         button(call("ringsets1Selection", i))]})
        panels.append(obj(f"ringsetpanels{j}", at(0, 0, 1000, 120, anchor=(0.5, 1), pivot=(0.5, 0)), children=cells,
                          active=False))
    erase = obj("ringearseall", at(425, 60, 120, 120, anchor=(0.5, 1)),
                [image("ui/btn_remove", raycast=True), button(call("ringearseall"))])
    return panels + [erase]


def footer():
    tabs = [obj(f"footersliderSelection_{k}", at((k - 2) * 210, 105, 200, 170, anchor=(0.5, 0)),
                [image(f"ui/footer_tab{k}", raycast=True), button(call("footersliderSelection", k))])
            for k in range(len(FOOTER))]
    panels = [footer_panel(k, *f) for k, f in enumerate(FOOTER)]
    return obj("footer", at(0, FOOTER_Y, SCREEN_W, FOOTER_H, anchor=(0.5, 0), pivot=(0.5, 0)),
               [image("panel/footer", raycast=True)], tabs + panels)


def menu_clips(out_x, name):
    return [clip(f"{name}Out", {"PositionX": [[0, 0], [0.3, out_x, "OutBack"]], "Alpha": [[0, 0], [0.12, 1]]}),
            clip(f"{name}In", {"PositionX": [[0, out_x], [0.25, 0, "InQuad"]], "Alpha": [[0.1, 1], [0.25, 0]]})]


def top_bar():
    buttons = []
    for (field, clipname, sprite, op), out_x in zip(
            [("homeBtn", "homeBtn", "ui/btn_home", "homebtn"), ("replayBtn", "replayBtn", "ui/btn_replay", "replay"),
             ("storeBtn", "moreBtn", "ui/btn_more_games", "moregame"),
             ("soundBtn", "SoundBtn", "ui/btn_music_on", "musicBtnPressed")], MENU_OUT):
        buttons.append({"prefab": "menu_button", "name": field,
                        "components": [image(sprite, raycast=True, color=CLEAR), button(call(op)),
                                       {"type": "Animation", "clips": menu_clips(out_x, clipname)}]})
    menu = obj("menu", at(110, -110, MENU, MENU, anchor=(0, 1)), children=buttons)
    setting = obj("settingBtn", at(110, -110, ROUND, ROUND, anchor=(0, 1)),
                  [image("ui/btn_settings", raycast=True), button(call("settingBtnPressed"))])
    capture = obj("captureBtn", at(-110, -110, ROUND, ROUND, anchor=(1, 1)),
                  [image("ui/btn_capture", raycast=True), button(call("screenShot"))])
    return [menu, setting, capture]


def ring_hint():
    # Points up at the middle finger's marker: "now tap a finger".
    x, y = hand_to_screen(*NAILS["fingers"][2]["ring"]["centre"])
    return pointing_hand("ringtutoial", x + 30, y - 50)


def nail_pop_up():
    # At the top, its tail towards the fingers, clear of every nail and ring; the menu and the
    # footer panels draw over it.
    return obj("tutNailPopUp", screen(SCREEN_W / 2, TOP_Y - 10, 620, 213), [
        image("hint/bubble"),
        {"type": "TweenAnimation", "settings": {"type": "Scale", "from": [0, 0, 1], "to": [1, 1, 1], "duration": 0.35,
                                             "ease": "OutBack"}}],
        [obj("words", at(0, 8, 520, 150), [text("Tap a nail to start painting!", 44)])], active=False)


def main_canvas():
    children = [obj(f"bg_images{i}", {"stretch": 0}, [image(f"bg/bg{i}")], active=i == 0) for i in range(count("bg"))]
    children.append(the_hand())
    children.append(ring_hint())
    children.append(nail_pop_up())
    children += top_bar()
    children.append(footer())
    return obj("maincanvas", None, [{"type": "Canvas", "sort_order": 0}], children)


# --- the close-up ------------------------------------------------------------------------------


# The close-up finger (720 x 1600) is drawn 630 wide, its centre 60 above the screen's; the
# painting host lies on its nail. The host's layout rectangle is five brush widths wide (the
# brush is 96 texels and the surface measures the host in layout units), scaled down onto the
# nail, so a stroke is a fifth of the nail wide at any screen size.
FINGER_W, FINGER_Y = 630, 60
FINGER_SCALE = FINGER_W / 720
BRUSH = 96
HOST_W = 5 * BRUSH
HOST_H = HOST_W * CLOSEUP_NAIL["h"] / CLOSEUP_NAIL["w"]
NAIL_SCALE = round(CLOSEUP_NAIL["w"] * FINGER_SCALE / HOST_W, 4)
NAIL_X = (CLOSEUP_NAIL["x"] + CLOSEUP_NAIL["w"] / 2 - 360) * FINGER_SCALE
NAIL_Y = FINGER_Y + (800 - (CLOSEUP_NAIL["y"] + CLOSEUP_NAIL["h"] / 2)) * FINGER_SCALE
PANEL_Y = BANNER + 200               # the bottom of an open close-up panel, above its tabs
RIGHT_X = SCREEN_W - 120             # the finish buttons' column
LEFT_X = 110                         # the brush and progress toggles' column

# The tabs' pictures by panel index: the tab art is drawn polish, pattern, art, sticker, stone.
PANEL_TAB = [0, 1, 2, 4, 3]
REMOVE_OP = {"pattren": "pattrenremove", "art": "artremove", "stone": "stoneErase", "sticker": "stickerrese"}


def on_nail(name, sprite, active=True, components=None):
    """A picture over the close-up nail, in the host's rectangle."""
    comps = [image(sprite)] + (components or [])
    return obj(name, at(NAIL_X, NAIL_Y, HOST_W, HOST_H), comps, active=active, scale=NAIL_SCALE)


def closeup_panel(k, prefix, lock, name_of):
    n = count(prefix)
    per_row = rows_for(n, 6)
    rows = math.ceil(n / per_row)
    height = rows * 160 + 90
    items = []
    for i, (x, y) in enumerate(grid(n, per_row, 170, 160)):
        name = name_of(i)
        binding = call(name, target="Tintaro") if prefix == "color" else call(name.rsplit("_", 1)[0], i, "S_Canvas")
        item = catalogue_item(name, f"thumb/{prefix}{i}", binding, f"{lock}{i}", (x, y), size=140, badge_size=56)
        if not badge_active(prefix, i):
            item["children"][0]["active"] = False
        items.append(item)
    if prefix in REMOVE_OP:
        op = REMOVE_OP[prefix]
        items.append(obj(op, at(-70, 0, 110, 110, anchor=(1, 1)),
                         [image("ui/btn_remove", raycast=True), button(call(op, target="S_Canvas"))]))
    return obj(f"childpanel{k}", at(0, PANEL_Y, SCREEN_W, height, anchor=(0.5, 0), pivot=(0.5, 0)),
               [image("panel/footer_tray", raycast=True)], items, active=False)


def panel_tabs():
    tabs = [obj(f"panel_{k}", at((k - 2) * 210, 0, 200, 170), [image(f"ui/panel_tab{PANEL_TAB[k]}", raycast=True),
                                                               button(call("panel", k, "S_Canvas"))])
            for k in range(len(CLOSEUP))]
    return obj("paneltabs", at(0, BANNER + 100, SCREEN_W, 200, anchor=(0.5, 0)), [image("panel/footer", raycast=True)],
               tabs)


def painting_tools():
    """Down the left side, shown once a panel is open: the three brushes (one on at a time) and
    the progress meter's switch."""
    brushes = []
    for i in range(3):
        brushes.append(obj(f"BrushToggle{i}", screen(LEFT_X, 1640 - i * 170, 140, 140), [
            image(f"ui/brush{i}", raycast=True),
            {"type": "Toggle", "graphic": "./on", "group": "..", "isOn": i == 0,
             "on_value_changed": [{"target": "Tintaro/paintingpanel", "op": "OnChange"}]}],
            [obj("on", at(0, 0, 170, 170), [image("ui/marker")], active=i == 0)]))
    progress = obj("ProgressToggle", screen(LEFT_X, 1640 - 3 * 170, 170, 94), [
        image("ui/toggle_off", raycast=True),
        {"type": "Toggle", "graphic": "./on", "isOn": True,
         "on_value_changed": [{"target": "Tintaro/paintingpanel", "op": "OnCheck"}]}],
        [obj("on", {"stretch": 0}, [image("ui/toggle_on")])])
    # Takes back the last stroke of polish; dimmed while there is none.
    undo = obj("undoBtn", screen(LEFT_X, 1640 - 4 * 170, 140, 140), [
        image("ui/btn_undo", raycast=True), button(call("Undo", target="Tintaro/paintingpanel"))])
    return obj("scratchcrdOn", {"stretch": 0}, [{"type": "ToggleGroup"}], brushes + [progress, undo], active=False)


def second_canvas():
    children = [obj("secondCanvsBg", {"stretch": 0}, [image("bg/bg0")])]
    for i in range(count("skin")):
        children.append(obj(f"fingerskin{i}", at(0, FINGER_Y, FINGER_W, 1600 * FINGER_SCALE), [image(f"finger/finger{i}")],
                            active=False))
    # The polish pictures lie beneath the host: rubbing erases the covering and shows them.
    for i in range(count("color")):
        children.append(on_nail(f"nailcolor{i}", f"color/color{i}", active=False))
    children.append(on_nail("ImageCard", "nail/nail0"))
    # The nail the surface starts from at each new finger (never drawn itself).
    children.append(on_nail("nailImg", "nail/nail0", active=False))
    for field, folder, prefix in (("pattrenimg", "pattren", "pattren"), ("naildesgins", "art", "art"),
                                  ("stonePanel", "stone", "stone"), ("stickerpanel", "sticker", "sticker")):
        for i in range(count(prefix)):
            drag = [{"type": "DragingScript"}] if field == "stickerpanel" else None
            o = on_nail(f"{field}{i}", f"{folder}/{folder}{i}", active=False, components=drag)
            if drag:
                del o["components"][0]["raycast_target"]  # a sticker is grabbed to be moved
            children.append(o)
    children.append(obj("ProgressText", screen(SCREEN_W / 2, SCREEN_H - 60, 760, 80),
                        [text("Nail Polish Progress: 0 %", 46)]))
    children += [closeup_panel(k, *p) for k, p in enumerate(CLOSEUP)]
    children.append(panel_tabs())
    children.append(painting_tools())
    children.append(obj("singlefinger", screen(RIGHT_X, 1650, 170, 170),
                        [image("ui/btn_hand", raycast=True), button(call("singlefinger"))]))
    children.append(obj("applyallpanel", screen(RIGHT_X, 1470, 220, 84),
                        [image("ui/btn_apply", raycast=True), button(call("applyallpanel"))]))
    # Shown from 97 % painted: finishes the finger; its first child pulses.
    children.append(obj("ApplyBtn", screen(RIGHT_X - 10, 1320, 240, 92), [image("ui/btn_done", raycast=True),
                                                                        button(call("singlefinger"))],
                        [obj("shine", {"stretch": -10}, [image("hint/glow"), bob()])], active=False))
    children.append(obj("tutApplybtn", screen(RIGHT_X - 150, 1240, 154, 192), [
        image("hint/hand"),
        {"type": "TweenAnimation", "settings": {"type": "Scale", "from": [0, 0, 1], "to": [1, 1, 1], "duration": 0.35,
                                             "ease": "OutBack"}}], rotation=35, active=False))
    return obj("secondCanvas", None, [{"type": "Canvas", "sort_order": 0}], children, active=False)


def tutorial_second_canvas():
    """The tutorial's close-up: tone 1's finger, colour 1 only, the hand button to finish."""
    tab = obj("panel_0", at(-2 * 210, 0, 200, 170), [image("ui/panel_tab0", raycast=True),
                                                     button(call("panel", 0, "S_Canvas"))])
    foot = obj("tutNailPolishFootSliderPanel", at(0, BANNER + 100, SCREEN_W, 200, anchor=(0.5, 0)),
               [image("panel/footer", raycast=True)], [tab])
    one = catalogue_item("color1", "thumb/color0", call("color1", target="Tintaro"), None, (-2 * 170, 0), size=140)
    slider = obj("tutNailPolishSlider", at(0, PANEL_Y, SCREEN_W, 250, anchor=(0.5, 0), pivot=(0.5, 0)),
                 [image("panel/footer_tray", raycast=True)], [obj("glow", at(-2 * 170, 0, 190, 190), [image("hint/glow")]), one],
                 active=False)
    tab_x, tab_y = SCREEN_W / 2 - 2 * 210, BANNER + 100
    colour_x, colour_y = SCREEN_W / 2 - 2 * 170, PANEL_Y + 125
    children = [
        obj("tutbg", {"stretch": 0}, [image("bg/bg0")]),
        obj("tutfinger", at(0, FINGER_Y, FINGER_W, 1600 * FINGER_SCALE), [image("finger/finger1")]),
        on_nail("tutpolish", "color/color0"),
        on_nail("tutorialImageCard", "nail/nail0"),
        obj("tutorialProgressText", screen(SCREEN_W / 2, SCREEN_H - 60, 760, 80),
            [text("Nail Polish Progress: 0%", 46)]),
        foot,
        slider,
        obj("singlebutton", screen(RIGHT_X, 1650, 170, 170), [image("ui/btn_hand", raycast=True),
                                                               button(call("singlefinger"))], active=False),
        pointing_hand("handPointingNailPolishFootSlider", tab_x, tab_y + 80, down=True, active=True),
        pointing_hand("handPointingNailPolishChildSlider", colour_x, colour_y + 60, down=True),
        pointing_hand("handPointingPuttingNailpolish", SCREEN_W / 2 + NAIL_X, SCREEN_H / 2 + NAIL_Y - 120),
        pointing_hand("handPointingOnHandButton", RIGHT_X - 20, 1650 - 80),
    ]
    return obj("tutorialSecondCanvas", None, [{"type": "Canvas", "sort_order": 10}], children, active=False)


# --- the tutorial ------------------------------------------------------------------------------


def tray_centre_y():
    return TRAY_Y + TRAY_H / 2


def tutorial_canvas():
    skin_positions = tray_positions(count("skin"))
    # While the tutorial runs, everything but the hand and the skin-tone panel sleeps under a
    # veil, so the first makeover cannot wander off.
    veil = [0.36, 0.16, 0.34, 0.32]
    blocker = obj("bugintutorial", None, None, [
        obj("veil_bottom", at(0, 0, SCREEN_W, TRAY_Y + TRAY_H + 10, anchor=(0.5, 0), pivot=(0.5, 0)),
            [image(None, raycast=True, color=veil)]),
        obj("veil_top", at(0, 0, SCREEN_W, SCREEN_H - HAND_TOP, anchor=(0.5, 1), pivot=(0.5, 1)),
            [image(None, raycast=True, color=veil)]),
    ], active=False)
    skins = []
    for i, (x, y) in enumerate(skin_positions):
        item = catalogue_item(f"tutSkin_{i}", f"thumb/skin{i}", call("skinToneSelection", i), None, (x, y))
        if badge_active("skin", i):
            item["children"] = [{"prefab": "lock_badge", "name": f"tutSkin_lock{i}"}]
        skins.append(item)
    slider = obj("tutSkinSlider", screen(SCREEN_W / 2, tray_centre_y(), SCREEN_W, TRAY_H),
                 [image("panel/footer_tray", raycast=True)],
                 [obj("glow", {"stretch": -12}, [image("hint/glow")])] + skins, active=False)

    def bubble(name, words, thumb, active):
        return obj(name, screen(SCREEN_W / 2, TOP_Y - 10, 620, 213), [image("hint/bubble")], [
            obj("thumb", at(70, 8, 120, 120, anchor=(0, 0.5)), [image(thumb)]),
            obj("words", at(60, 8, 420, 150), [text(words, 44)]),
        ], active=active)

    tab0_x = SCREEN_W / 2 - 2 * 210
    one_x, one_y = skin_positions[1]
    nail_x, nail_y = hand_to_screen(*NAILS["fingers"][1]["centre"])
    children = [
        blocker,
        slider,
        bubble("tutHandSkin1", "Pick a skin tone for your hand", "thumb/skin0", True),
        bubble("tutHandSkin2", "Lovely! Now tap a nail to paint it", "thumb/skin1", False),
        pointing_hand("handPointingFootSlider", tab0_x, FOOTER_Y + 105 + 80, down=True),
        pointing_hand("handPointingSkinSlider", SCREEN_W / 2 + one_x, tray_centre_y() + one_y + 70, down=True),
        pointing_hand("handPointingNailPolish", nail_x + 10, nail_y - 70),
    ]
    return obj("tutorialCanvas", None, [{"type": "Canvas", "sort_order": 10}], children, active=False)


# --- overlays ----------------------------------------------------------------------------------


def card(name, sprite, w, h, children, y=SCREEN_H / 2):
    return obj(name, screen(SCREEN_W / 2, y, w, h), [image(sprite, raycast=True)], children)


def overlay(name, card_obj=None, extra=None):
    o = {"prefab": "dim_overlay", "name": name}
    kids = ([card_obj] if card_obj else []) + (extra or [])
    if kids:
        o["children"] = kids
    return o


def overlays_canvas():
    welcome = overlay("welcomepanel", card("strtpnel", "panel/welcome", 900, 1000, [
        obj("welcomepnalok", at(0, -430, 360, 160), [image("ui/btn_ok", raycast=True), button(call("welcomepnalok"))]),
    ]))
    ending = overlay("tutorialEndingContainer", card("tutorialEndingPanel", "panel/tutorial_end", 880, 900, [
        obj("words", at(0, -210, 700, 110), [text("Your first nail is done!", 48)]),
        obj("EndTutorial", at(0, -360, 360, 160), [image("ui/btn_ok", raycast=True), button(call("EndTutorial"))]),
    ]))
    # The card's heading and picture ask the question; its two answers sit under the picture.
    apply_all = overlay("applyallconatiner", card("applyallcard", "panel/apply_all", 880, 640, [
        obj("apply_yesbtn", at(-200, -232, 300, 114), [image("ui/btn_yes", raycast=True), button(call("apply_yesbtn"))]),
        obj("apply_Nobtn", at(200, -232, 300, 114), [image("ui/btn_no", raycast=True), button(call("apply_Nobtn"))]),
    ]))
    unlock = overlay("unlockpanel", card("unlockcard", "panel/unlock", 900, 1100, [
        obj("panelimg", at(0, 80, 300, 300), [image("thumb/skin2")]),
        obj("words", at(0, -250, 760, 110), [text("You unlocked a new item!", 48)]),
        obj("unlockok", at(0, -420, 360, 160), [image("ui/btn_ok", raycast=True), button(call("unlockok"))]),
    ]))
    # The captured hand fills the card's frame (the screen's shape, letterboxed); under it, save
    # to the gallery and go on to the unlock panel.
    picture = overlay("screenshotpanel", card("picturecard", "panel/picture", 1000, 1560, [
        obj("capimg", at(0, 60, 790, 990), [image(None, preserve=True)]),
        obj("shareBtn", at(-215, -612, 390, 144), [image("ui/btn_save", raycast=True), button(call("shareBtn"))]),
        obj("sharetohome", at(215, -612, 390, 144), [image("ui/btn_next", raycast=True), button(call("sharetohome"))]),
    ], y=SCREEN_H / 2 + 60))
    waiting = obj("waitingscreen", {"stretch": 0}, [
        image("panel/waiting", raycast=True),
        {"type": "TweenAnimation", "settings": {"type": "Fade", "from": [0, 0, 0], "to": [1, 0, 0], "duration": 0.2}}],
        active=False)
    loading = obj("loading", {"stretch": 0}, [image("panel/loading", raycast=True)], active=False)
    # The unlock panel opens over the picture panel, the waiting overlay over both.
    children = [welcome, ending, apply_all, picture, unlock, waiting, loading]
    return obj("overlays", None, [{"type": "Canvas", "sort_order": 20}], children)


# --- the controllers ---------------------------------------------------------------------------


def names(fmt, n, start=0):
    return [fmt.format(i) for i in range(start, n)]


def game_manager():
    gm = {"type": "GameManager",
          "maincanvas": "maincanvas", "secondCanvas": "secondCanvas", "footer": "footer",
          "footerslider": names("footerslider{}", len(FOOTER)), "secondCanvsBg": "secondCanvsBg",
          "applyallconatiner": "applyallconatiner", "screenshotpanel": "screenshotpanel",
          "waitingscreen": "waitingscreen", "capimg": "capimg", "unlockpanel": "unlockpanel", "panelimg": "panelimg",
          "unlockingobj": [f"thumb/{key}" for key in UNLOCK_ORDER],
          "welcomepanel": "welcomepanel", "strtpnel": "strtpnel", "loading": "loading",
          "bg_images": names("bg_images{}", count("bg")), "skincolorimg": names("skincolorimg{}", count("skin")),
          "fingerskin": names("fingerskin{}", count("skin")), "simplenails": names("simplenails{}", count("simplenail")),
          "naildesginsimg": names("naildesginsimg{}", count("nail_des")), "defaultnails": names("defaultnails{}", FINGERS),
          "touchingfinger": names("touchingfinger{}", FINGERS)}
    for field, _, prefix in DECORATIONS:
        gm[field] = names(field + "{}", count(prefix) + 1)
    gm["crd"] = "Tintaro"
    gm["ringsetpanels"] = names("ringsetpanels{}", 10)
    for j in range(10):
        gm[f"ringset{j + 1}"] = [f"ringset{j + 1}_{i}" for i in range(5)]
    for b in range(1, FINGERS + 1):
        gm[f"finger{b}rings"] = names(f"finger{b}rings{{}}", count("ring"))
    gm["fingerpos"] = names("fingerpos{}", FINGERS)
    gm["ringtutoial"] = "ringtutoial"
    for prefix, _, lock in FOOTER:
        gm[lock] = names(lock + "{}", count(prefix))
    gm.update({"settingBtn": "settingBtn", "homeBtn": "homeBtn", "replayBtn": "replayBtn", "storeBtn": "storeBtn",
               "soundBtn": "soundBtn", "captureBtn": "captureBtn", "musicon": "ui/btn_music_on",
               "musicoff": "ui/btn_music_off", "settingBtnS": "ui/btn_settings",
               "settingclose": "ui/btn_settings_close"})
    for field in ("tutorialCanvas", "tutorialSecondCanvas", "handPointingFootSlider", "handPointingSkinSlider",
                  "handPointingNailPolish", "tutSkinSlider", "tutHandSkin1", "tutHandSkin2", "bugintutorial",
                  "tutNailPopUp", "tutorialEndingContainer", "tutorialEndingPanel"):
        gm[field] = field
    return gm


def sub_manager():
    sm = {"type": "subManager", "childpanel": names("childpanel{}", len(CLOSEUP)), "scratchcrdOn": "scratchcrdOn",
          "pattrenimg": names("pattrenimg{}", count("pattren")), "naildesgins": names("naildesgins{}", count("art")),
          "stonePanel": names("stonePanel{}", count("stone")), "stickerpanel": names("stickerpanel{}", count("sticker")),
          "ApplyBtn": "ApplyBtn"}
    for prefix, lock, _ in CLOSEUP:
        sm[lock] = names(lock + "{}", count(prefix))
    for field in ("tutNailPolishFootSliderPanel", "handPointingNailPolishFootSlider", "tutNailPolishSlider",
                  "handPointingNailPolishChildSlider"):
        sm[field] = field
    return sm


def tintaro():
    """The painting panel: the set-up on "Tintaro", the surface and its meter (their cameras only
    stamp and measure), and the panel's widgets' controller."""
    manager = {"type": "TintaroManager", "RenderType": "CanvasSurface", "ScratchSurfaceSprite": "nail/nail0",
               "EraseTexture": "brushes/brush0", "Card": "Tintaro/ScratchSurface", "Progress": "Tintaro/ScratchProgress",
               "ImageCard": "ImageCard", "MaskShader": "mask", "BrushShader": "brush", "MaskProgressShader": "progress",
               "nail": [f"nailcolor/nailcolor{i}" for i in range(count("color"))], "temp1": "nail/nail0",
               "nailcolor": names("secondCanvas/nailcolor{}", count("color")), "nailImg": "nailImg", "singlebutton": "singlebutton",
               "tutorialImageCard": "tutorialImageCard"}
    for field in ("handPointingNailPolishChildSlider", "handPointingPuttingNailpolish", "handPointingOnHandButton"):
        manager[field] = field
    surface = obj("ScratchSurface", None, [{"type": "Camera", "clear_flags": "Nothing", "culling_mask": 0, "depth": -2},
                                           {"type": "Tintaro"}])
    meter = obj("ScratchProgress", None, [{"type": "Camera", "culling_mask": 0, "background_color": [0, 0, 0, 0],
                                           "depth": -1},
                                          {"type": "EraseProgress", "Card": "Tintaro/ScratchSurface"}])
    ui = obj("paintingpanel", None, [{"type": "ScratchDemoUI", "CardManager": "Tintaro",
                                      "Brushes": [f"brushes/brush{i}" for i in range(3)],
                                      "BrushToggles": [f"BrushToggle{i}" for i in range(3)],
                                      "ProgressToggle": "ProgressToggle", "ProgressText": "ProgressText",
                                      "EraseProgress": "Tintaro/ScratchProgress", "tutApplybtn": "tutApplybtn",
                                      "tutorialProgressText": "tutorialProgressText", "undoBtn": "undoBtn"}])
    return obj("Tintaro", None, [manager], [surface, meter, ui])


def scene():
    objects = [
        # The game's long-lived managers, so that the scene also runs on its own (a copy meets
        # the live one from the splash and removes itself). First, so that the first-run values
        # are written before the controllers read them.
        obj("PersistentRoot", None, [{"type": "PersistentRoot"}]),
        obj("MusicManager", None, [{"type": "AudioPlayer"},
                                   {"type": "MusicManager", "songs": ["music_background", "music_stopwatch"],
                                    "currentSong": 0}]),
        obj("SoundManager", None, [{"type": "AudioPlayer"}, dict({"type": "SoundManager"}, **SOUNDS)]),
        obj("GameManager", None, [game_manager()]),
        obj("S_Canvas", None, [sub_manager()]),
        tintaro(),
        main_canvas(),
        second_canvas(),
        tutorial_second_canvas(),
        tutorial_canvas(),
        overlays_canvas(),
    ]
    return {"name": "makeover",
            "comment": "Written by tools/scenegen/makeover.py from the catalogue and the hand's nail boxes: "
                       "edit the generator and run it again.",
            "objects": objects}


# --- output ------------------------------------------------------------------------------------


def dumps(data):
    text = json.dumps(data, indent=2, ensure_ascii=False)
    # Short lists of numbers and keys ([x, y], [time, value, "Ease"]) stay on one line.
    atom = r'(?:-?[\d.]+(?:e-?\d+)?|"[A-Za-z]+")'
    pattern = re.compile(r"\[\s*(" + atom + r"(?:,\s*" + atom + r"){0,3})\s*\]")
    text = pattern.sub(lambda m: "[" + re.sub(r",\s*", ", ", m.group(1)) + "]", text)
    return text + "\n"


def outputs():
    files = {"makeover.json": dumps(scene())}
    for name, data in prefabs().items():
        files[f"prefabs/{name}.json"] = dumps(dict({"comment": "Written by tools/scenegen/makeover.py."}, **data))
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ASSETS, "scenes"), help="the scenes folder to write into")
    ap.add_argument("--check", action="store_true", help="compare with the files in --out instead of writing")
    args = ap.parse_args()
    stale = []
    for rel, content in outputs().items():
        path = os.path.join(args.out, rel)
        if args.check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != content:
                        stale.append(path)
            except OSError:
                stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(content)
    if stale:
        for path in stale:
            print(f"scenegen: {path} is not what tools/scenegen/makeover.py writes; run it again", file=sys.stderr)
        return 1
    if not args.check:
        print(f"scenegen: wrote the makeover scene and {len(PREFABS)} prefabs under {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
