#!/usr/bin/env python3
"""Writes the demo that plays the whole game: assets/demo/makeover.jsonl.

    python3 tools/demo/makeover_demo.py                  # rewrite assets/demo/makeover.jsonl
    python3 tools/demo/makeover_demo.py --check          # exit 1 if the committed file differs
    python3 tools/demo/makeover_demo.py --soak N --size 270x480 --out F
                                           # N makeovers back to back, no screenshots

On a fresh data folder, from the splash: the consent form and the splash's consent, pre-loading,
the app-open ad, the menu, play and its interstitial, the guided first makeover to its end, then
two whole makeovers (skin tone, background, nail shape or design, rings, close-ups rubbed with
colour, every decoration family, fingers finished alone and on all five, the capture, the save
to the gallery, the picture panel's next and the unlock panel's OK back to the menu), and out
through the quit pop-up. A screenshot at each step (makeover_*.png in the data folder); the
saved state (a `prefs` command) before the first capture and at the menu after each makeover.

The soak script plays the same opening, tutorial and first makeover, then N - 1 more, each from
the menu's play with a replay or a trip home and back first, each read with `prefs` at the
menu; a soak reads the process's memory at those points. For a window of another size (the
game's --size) the rubbing is scaled to it.

The close-up nail's rectangle comes from the scene generator's own layout, so the rubbing
follows the nail when the scene is laid out again. Deterministic; standard library only.
"""

import argparse
import json
import os
import sys

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "scenegen"))
import makeover as scene  # noqa: E402  (the makeover scene's layout)

DEMO = os.path.join(REPO, "assets", "demo", "makeover.jsonl")
WINDOW = (540, 960)  # the game's default window
CLOSE_AD = "HouseAdOverlay/CloseButton"
# A full-screen ad comes up a second after it is asked for (the ad manager's loading panel) and
# can be closed house_ads.close_button_delay later (the default settings'); a few frames more.
with open(os.path.join(REPO, "assets", "settings.json"), encoding="utf-8") as settings:
    AD_CLOSABLE = 1 + json.load(settings)["house_ads"]["close_button_delay"] + 0.1
INTERSTITIAL_EVERY = 8         # every 8th catalogue choice of a scene shows an interstitial


# --- commands ----------------------------------------------------------------------------------


class Script:
    """The command lines, in order, for a game in a window of `size`; `shots` off leaves every
    screenshot out."""

    def __init__(self, size=WINDOW, shots=True):
        self.lines = []
        self.size = size
        self.shots = shots
        self.choices = 0  # catalogue choices since the makeover scene was loaded
        self.part = None  # what the screenshots' names start with

    def add(self, **command):
        self.lines.append(json.dumps(command, separators=(",", ":")))

    def frames(self, n):
        self.add(cmd="frames", n=n)

    def wait(self, seconds):
        self.add(cmd="wait", seconds=seconds)

    def tap(self, path):
        self.add(cmd="tap", path=path)

    def find(self, path):
        self.add(cmd="find", path=path)

    def get(self, path, component, field):
        self.add(cmd="get", path=path, component=component, field=field)

    def scene(self):
        self.add(cmd="scene")

    def prefs(self):
        self.add(cmd="prefs")

    def name(self, step):
        return f"{self.part}_{step}" if self.part else step

    def shot(self, name):
        """A screenshot named makeover_<name>.png; none without a name."""
        if self.shots and name:
            self.add(cmd="screenshot", path=f"makeover_{name}.png")

    def drag(self, points):
        self.add(cmd="drag", points=points)

    def text(self):
        return "\n".join(self.lines) + "\n"


# --- the close-up nail ---------------------------------------------------------------------------


def nail_rect(size):
    """The close-up nail's rectangle in the pixels of a window of `size`: left, top, width,
    height. The layout's reference screen is fitted into the window."""
    width, height = size
    k = min(width / scene.SCREEN_W, height / scene.SCREEN_H)
    w, h = scene.HOST_W * scene.NAIL_SCALE * k, scene.HOST_H * scene.NAIL_SCALE * k
    cx, cy = width / 2 + scene.NAIL_X * k, height / 2 - scene.NAIL_Y * k
    return cx - w / 2, cy - h / 2, w, h


def rub_rows(size):
    """The rows of a rub: from a little above the nail's tip to a little below its base, close
    enough for the brush (a fifth of the nail wide) to leave no gap between them."""
    left, top, w, h = nail_rect(size)
    margin, step = 0.03 * w, 0.1 * w
    return [round(top - margin + i * step) for i in range(int((h + 2 * margin) // step) + 1)]


def rub(size, rows):
    """Back and forth across the nail along `rows`, a little past its edges: the surface paints
    the whole segment between two points, so each row needs only its two ends."""
    left, top, w, h = nail_rect(size)
    x0, x1 = round(left - 0.04 * w), round(left + w * 1.04)
    points = []
    for i, y in enumerate(rows):
        ends = [[x0, y], [x1, y]]
        points += ends if i % 2 == 0 else ends[::-1]
    return points


# --- the parts of the game ---------------------------------------------------------------------


def close_ad(s, name=None, since=0.0):
    """Closes the full-screen ad asked for `since` seconds ago as soon as it can be closed; with
    a name, a screenshot of it first."""
    s.wait(round(AD_CLOSABLE - since, 2))
    s.shot(name)
    s.tap(CLOSE_AD)
    s.frames(20)


def counted(s):
    """A catalogue choice, counted as the scene counts it: every 8th brings an interstitial."""
    s.choices += 1
    if s.choices == INTERSTITIAL_EVERY:
        s.choices = 0
        close_ad(s, s.name("choice_interstitial"))


def makeover_scene_loaded(s):
    s.choices = 0


def opening(s):
    """From the splash on a fresh data folder to the menu: the consent form, the splash's
    consent, pre-loading and the app-open ad."""
    s.frames(30)
    s.scene()
    s.shot("consent")
    s.tap("consentAccept")
    s.frames(10)
    s.shot("splash")
    s.tap("consentGiven")
    s.wait(10.1)
    s.scene()
    s.shot("preloading")
    s.wait(1.1)
    s.scene()
    s.wait(3.0)
    s.shot("appopen")
    s.tap(CLOSE_AD)
    s.frames(30)
    s.shot("menu")


def play(s):
    """The menu's play: three seconds of loading, then the makeover scene under an interstitial."""
    s.tap("playbtn")
    s.wait(3.1)
    s.scene()
    makeover_scene_loaded(s)
    close_ad(s, s.name("play_interstitial"), since=0.1)


def tutorial(s):
    """The guided first makeover: a skin tone, then the index finger's nail rubbed to its end;
    the ending panel's OK loads the scene again, under an interstitial."""
    s.shot(s.name("tutorial_start"))
    s.tap("footersliderSelection_0")
    s.frames(20)
    s.tap("tutSkin_1")
    s.frames(20)
    counted(s)
    s.shot(s.name("tutorial_skin"))
    s.tap("touchingfinger1")
    s.frames(5)
    s.tap("tutorialSecondCanvas/tutNailPolishFootSliderPanel/panel_0")
    s.frames(5)
    s.tap("tutorialSecondCanvas/tutNailPolishSlider/color1")
    s.frames(5)
    s.drag(rub(s.size, rub_rows(s.size)))
    s.get("tutorialProgressText", "Text", "text")
    s.shot(s.name("tutorial_rubbed"))
    s.tap("tutorialSecondCanvas/singlebutton")
    s.frames(5)
    s.shot(s.name("tutorial_end"))
    s.tap("overlays/tutorialEndingContainer/tutorialEndingPanel/EndTutorial")
    s.wait(4.1)
    s.scene()
    makeover_scene_loaded(s)
    close_ad(s, since=1.1)


def welcome(s):
    s.shot(s.name("welcome"))
    s.tap("overlays/welcomepanel/strtpnel/welcomepnalok")
    s.wait(1)


def choose(s, tab, item, shot=None):
    """A footer tab, then one of its items."""
    s.tap(f"footersliderSelection_{tab}")
    s.frames(10)
    s.tap(item)
    s.frames(10)
    counted(s)
    if shot:
        s.shot(s.name(shot))


def ring(s, design, finger, panel_open=False):
    """A ring design from the ring panel, then the marker of the finger to wear it. The panel's
    tab opens the panel, and closes it again when it is already open."""
    if not panel_open:
        s.tap("footersliderSelection_4")
        s.frames(10)
    s.tap(f"ringbtn_{design}")
    s.frames(10)
    counted(s)
    s.tap(f"fingerpos{finger}")
    s.frames(30)


CLOSEUP_TABS = {"polish": 0, "pattern": 1, "art": 2, "stone": 3, "sticker": 4}


def decorate(s, family, item):
    """A close-up panel's tab, then one of its items."""
    s.tap(f"secondCanvas/paneltabs/panel_{CLOSEUP_TABS[family]}")
    s.wait(0.1)
    s.tap(f"secondCanvas/childpanel{CLOSEUP_TABS[family]}/{item}")
    s.frames(5)
    counted(s)


def paint(s, finger, colour, halfway_shot=None):
    """The close-up of a finger with a colour rubbed on until the apply button shows."""
    s.tap(f"touchingfinger{finger}")
    s.frames(5)
    s.tap("secondCanvas/paneltabs/panel_0")
    s.wait(0.6)  # the palette opens
    s.tap(f"secondCanvas/childpanel0/{colour}")
    s.frames(5)
    rows = rub_rows(s.size)
    if halfway_shot:
        # The nail starts a little below the rectangle's top, so two thirds of the rows paint
        # about half of it.
        part = len(rows) * 2 // 3
        s.drag(rub(s.size, rows[:part]))
        s.shot(s.name(halfway_shot))
        s.drag(rub(s.size, rows[part:]))
    else:
        s.drag(rub(s.size, rows))
    s.get("ProgressText", "Text", "text")
    s.find("secondCanvas/ApplyBtn")


def finish_alone(s, button, shot=None):
    """The finger's choices onto that finger alone: the apply button or the hand button."""
    s.tap(f"secondCanvas/{button}")
    s.frames(5)
    s.shot(s.name(shot) if shot else None)


def capture_and_unlock(s):
    """The capture, the picture panel's save (twice) and next, and the unlock panel's OK back to
    the menu under an interstitial."""
    s.tap("captureBtn")
    s.wait(0.7)  # the picture shows 0.5 s after the capture
    s.get("capimg", "Image", "sprite")
    s.shot(s.name("picture"))
    s.tap("overlays/screenshotpanel/picturecard/shareBtn")
    s.frames(10)
    # A second press keeps no second copy; the note says the picture is already saved.
    s.tap("overlays/screenshotpanel/picturecard/shareBtn")
    s.frames(10)
    s.shot(s.name("saved"))
    s.tap("overlays/screenshotpanel/picturecard/sharetohome")
    s.frames(10)
    s.shot(s.name("unlock"))
    s.tap("overlays/unlockpanel/unlockcard/unlockok")
    s.frames(2)
    s.scene()
    close_ad(s, s.name("unlock_interstitial"), since=2 / 60)
    s.shot(s.name("menu"))


def menu_button(s, button):
    """One of the buttons that slide out of the settings button."""
    s.tap("settingBtn")
    s.frames(30)
    s.tap(button)
    s.frames(2)


# The two makeovers of the demo: what each chooses.
MAKEOVERS = [
    {"skin": "skinToneSelection_1", "background": "bg_img_change_2", "nails": (2, "simplenalSelection_2", "shape")},
    # Skin tone 2 is the item the first capture opened.
    {"skin": "skinToneSelection_2", "background": "bg_img_change_1", "nails": (3, "naildesginsSelection_1", "design")},
]


def demo_makeover(s, choices):
    welcome(s)
    choose(s, 0, choices["skin"], "skin")
    choose(s, 1, choices["background"], "background")
    tab, item, shot = choices["nails"]
    choose(s, tab, item, shot)
    ring(s, 1, 2)
    ring(s, 2, 0, panel_open=True)
    s.shot(s.name("rings"))
    # The thumb alone, finished by the apply button.
    paint(s, 0, "color3", "mid_rub")
    s.shot(s.name("apply_button"))
    decorate(s, "pattern", "pattrenimageselected_1")
    decorate(s, "stone", "stoneSelected_0")
    s.shot(s.name("thumb_decorated"))
    finish_alone(s, "ApplyBtn", "hand_thumb")
    # The index finger alone, finished by the hand button.
    paint(s, 1, "color4")
    decorate(s, "art", "naildesginSelected_2")
    decorate(s, "sticker", "stickerselected_1")
    finish_alone(s, "singlefinger", "hand_index")
    # The middle finger with every family, put on all five.
    paint(s, 2, "c2")
    decorate(s, "pattern", "pattrenimageselected_2")
    decorate(s, "art", "naildesginSelected_1")
    decorate(s, "sticker", "stickerselected_2")
    decorate(s, "stone", "stoneSelected_1")
    s.shot(s.name("middle_decorated"))
    s.tap("secondCanvas/applyallpanel")
    s.frames(10)
    s.shot(s.name("apply_all"))
    s.tap("overlays/applyallconatiner/applyallcard/apply_yesbtn")
    s.frames(10)
    s.shot(s.name("hand_dressed"))
    capture_and_unlock(s)
    s.prefs()


def soak_makeover(s, n):
    """Makeover n of a soak, menu to menu, as the demo plays its makeovers; before it, a choice
    and then replay (odd n) or home and play again (even n)."""
    s.part = f"m{n}"
    play(s)
    welcome(s)
    choose(s, 0, MAKEOVERS[0]["skin"])
    if n % 2:
        menu_button(s, "replayBtn")
        s.scene()
        makeover_scene_loaded(s)
    else:
        menu_button(s, "homeBtn")
        s.scene()
        close_ad(s, since=2 / 60)
        play(s)
    demo_makeover(s, MAKEOVERS[(n - 1) % len(MAKEOVERS)])


def quit_from_menu(s):
    s.tap("EXIT")
    s.frames(20)
    s.shot("quit")
    s.tap("appQuitYesButton")


def demo():
    s = Script()
    opening(s)
    s.part = "first"
    play(s)
    tutorial(s)
    s.prefs()  # the saved state before the first capture
    for n, choices in enumerate(MAKEOVERS, 1):
        s.part = f"m{n}"
        if n > 1:
            play(s)
        demo_makeover(s, choices)
    s.part = None
    quit_from_menu(s)
    return s.text()


def soak(count, size):
    s = Script(size, shots=False)
    opening(s)
    play(s)
    tutorial(s)
    s.prefs()
    demo_makeover(s, MAKEOVERS[0])
    for n in range(2, count + 1):
        soak_makeover(s, n)
    quit_from_menu(s)
    return s.text()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare with the committed demo instead of writing")
    ap.add_argument("--soak", type=int, metavar="N", help="write a soak of N makeovers instead of the demo")
    ap.add_argument("--size", default="540x960", help="the soak's window size, WxH (the game's --size)")
    ap.add_argument("--out", help="the file to write (default: the committed demo)")
    args = ap.parse_args()
    if args.soak is not None and args.soak < 1:
        ap.error(f"--soak {args.soak}: a soak plays at least one makeover")
    try:
        size = tuple(int(v) for v in args.size.split("x"))
        if len(size) != 2 or min(size) <= 0:
            raise ValueError
    except ValueError:
        ap.error(f"--size {args.size}: not WxH with two positive whole numbers")
    content = soak(args.soak, size) if args.soak is not None else demo()
    out = args.out or DEMO
    if args.check:
        try:
            with open(out, encoding="utf-8") as f:
                current = f.read() == content
        except OSError:
            current = False
        if not current:
            print(f"makeover_demo: {out} is not what tools/demo/makeover_demo.py writes; run it again",
                  file=sys.stderr)
            return 1
        return 0
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
