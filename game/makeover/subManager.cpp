/*
 * Drives the nail close-up's decoration panels: it switches panels, handles picking and removing
 * decorations, and keeps the lock badges current. The four kinds of pick share choose, which is
 * handed the family's badges, pictures, selection number and GameManager flag, and the removals
 * share remove. A successful pick leaves two traces for GameManager, a number and a raised flag.
 * The members checkig and f are latches, set here and not cleared here, that make the first polish
 * opening and the first values call differ from later ones.
 */
#include "game/makeover/subManager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "game/makeover/GameManager.h"
#include "game/painting/TintaroManager.h"
#include "game/shell/SoundManager.h"

namespace lacq::game {

void subManager::start() {
    show(ApplyBtn, false);
    color_lock_checking();
    pattren_lock_checking();
    art_lock_checking();
    sticker_lock_checking();
    stone_Lock_checking();
    // The key is read only here, so a value saved later does not reach tut by itself.
    tut = world().prefs().get_int("tutorial");
}

namespace {

// Looked up by name at each call, and null when the object or its component is absent, so callers
// test the result.
SoundManager* sounds_of(World& world) {
    SceneObject* o = world.find("SoundManager");
    return o ? o->get<SoundManager>() : nullptr;
}

TintaroManager* tintaro_of(World& world) {
    SceneObject* o = world.find("Tintaro");
    return o ? o->get<TintaroManager>() : nullptr;
}

}  // namespace

void subManager::panel(int no) {
    // Checked before anything changes, so a bad index leaves the open panel, the gate and the
    // sound alone.
    if (no < 0 || static_cast<size_t>(no) >= childpanel.size()) {
        log_warning("subManager.panel: index {} is outside its list; ignored", no);
        return;
    }
    // While tut is 0, opening panel 0 trades one pair of slider hints for the other; other panels
    // leave both pairs alone.
    if (tut == 0 && no == 0) {
        show(tutNailPolishFootSliderPanel, false);
        show(handPointingNailPolishFootSlider, false);
        show(tutNailPolishSlider, true);
        show(handPointingNailPolishChildSlider, true);
    }
    if (SoundManager* s = sounds_of(world())) s->objectclip();
    // checkig is set at the end of the call that first opens panel 0. Opening 0, then 2, then 0
    // again therefore leaves the gate alone at the first step and closes it at the next two.
    if (checkig)
        if (TintaroManager* t = tintaro_of(world())) t->scratchAllow = false;
    show_all(childpanel, false);
    show(childpanel[static_cast<size_t>(no)], true);
    // Panels 1 to 4 get scratchcrdOn at once; panel 0 gets it half a second later, through
    // waiting.
    if (no >= 1 && no <= 4) show(scratchcrdOn, true);
    if (no == 0) {
        start_routine(waiting());
        checkig = true;
    }
}

Routine subManager::waiting() {
    co_await WaitForSeconds{0.5f};
    show(scratchcrdOn, true);
}

// The order matters: index check, interstitial count, click sound, lock test, then the change. A
// tap on a locked item is therefore still counted and still clicks, but pictures, selection and
// flag stay as they were. For an unlocked item with a = 2, picture 2 replaces the others,
// selection becomes 3 and the flag is raised.
void subManager::choose(const char* op, const char* diagnostic, const ObjectList& badges, const ObjectList& pictures,
                        int& selection, bool GameManager::*flag, int a) {
    if (a < 0 || static_cast<size_t>(a) >= pictures.size()) {
        log_warning("subManager.{}: index {} is outside its list; ignored", op, a);
        return;
    }
    if (GameManager* gm = world().find_object_of_type<GameManager>()) gm->count_for_interstitial(diagnostic);
    SoundManager* s = sounds_of(world());
    if (s) s->objectclip();
    // The shown badge is itself the lock test. The saved key is not read here, so an unlock takes
    // effect only once the family's badges are refreshed.
    if (badge_shown(badges, a)) {
        if (s) s->lockingclip();
        pulse_lock_badge(badges, a);
        return;
    }
    show_all(pictures, false);
    show(pictures[static_cast<size_t>(a)], true);
    selection = a + 1;
    if (SceneObject* o = world().find("GameManager"))
        if (auto* gm = o->get<GameManager>()) gm->*flag = true;
}

// The first string names the operation in the log warning, the second is the label passed to
// count_for_interstitial.
void subManager::pattrenimageselected(int a) {
    choose("pattrenimageselected", "patternimage selected show add", pattren_lock, pattrenimg, pattrenSelection,
           &GameManager::pattrencheck, a);
}
void subManager::naildesginSelected(int a) {
    choose("naildesginSelected", "naildesign selected show add", art_lock, naildesgins, nailartselection,
           &GameManager::nailarts, a);
}
void subManager::stoneSelected(int a) {
    choose("stoneSelected", "stone selected show add", stone_lock, stonePanel, stoneselection,
           &GameManager::stonechecks, a);
}
void subManager::stickerselected(int a) {
    choose("stickerselected", "sticker selected show add", sticker_lock, stickerpanel, stickerslected,
           &GameManager::stickercheckk, a);
}

// selection refers to the family's own member, so 0 is written straight into it; removing twice
// changes nothing more.
void subManager::remove(const ObjectList& pictures, int& selection) {
    show_all(pictures, false);
    selection = 0;
}

void subManager::pattrenremove() { remove(pattrenimg, pattrenSelection); }
void subManager::artremove() { remove(naildesgins, nailartselection); }
void subManager::stoneErase() { remove(stonePanel, stoneselection); }
void subManager::stickerrese() { remove(stickerpanel, stickerslected); }

// Only the numbers are cleared; unlike remove, this does not hide the pictures.
void subManager::values() {
    pattrenSelection = 0;
    nailartselection = 0;
    stoneselection = 0;
    stickerslected = 0;
    if (f)
        if (TintaroManager* t = tintaro_of(world())) t->nailcolorSelection = 0;
    // Set after the test above, so the first call still skips the polish colour, and set even if
    // no TintaroManager was found.
    f = true;
}

void subManager::color_lock_checking() { refresh_lock_badges(world().prefs(), "color", color_lock); }
// The prefix is part of the saved key and must keep this spelling: kUnlockOrder lists "pattren4",
// which belongs to badge 4 of this list.
void subManager::pattren_lock_checking() { refresh_lock_badges(world().prefs(), "pattren", pattren_lock); }
void subManager::art_lock_checking() { refresh_lock_badges(world().prefs(), "art", art_lock); }
void subManager::sticker_lock_checking() { refresh_lock_badges(world().prefs(), "sticker", sticker_lock); }
void subManager::stone_Lock_checking() { refresh_lock_badges(world().prefs(), "stone", stone_lock); }

void subManager::reflect(scene::Reflector<subManager>& r) {
    r.field("childpanel", &subManager::childpanel);
    r.field("scratchcrdOn", &subManager::scratchcrdOn);
    r.field("pattrenimg", &subManager::pattrenimg);
    r.field("naildesgins", &subManager::naildesgins);
    r.field("stonePanel", &subManager::stonePanel);
    r.field("stickerpanel", &subManager::stickerpanel);
    r.field("pattrenSelection", &subManager::pattrenSelection);
    r.field("nailartselection", &subManager::nailartselection);
    r.field("stoneselection", &subManager::stoneselection);
    r.field("stickerslected", &subManager::stickerslected);
    r.field("ApplyBtn", &subManager::ApplyBtn);
    r.field("color_lock", &subManager::color_lock);
    r.field("pattren_lock", &subManager::pattren_lock);
    r.field("art_lock", &subManager::art_lock);
    r.field("stone_lock", &subManager::stone_lock);
    r.field("sticker_lock", &subManager::sticker_lock);
    r.field("tut", &subManager::tut);
    r.field("tutNailPolishFootSliderPanel", &subManager::tutNailPolishFootSliderPanel);
    r.field("handPointingNailPolishFootSlider", &subManager::handPointingNailPolishFootSlider);
    r.field("tutNailPolishSlider", &subManager::tutNailPolishSlider);
    r.field("handPointingNailPolishChildSlider", &subManager::handPointingNailPolishChildSlider);
    r.field("checkig", &subManager::checkig);
    r.field("f", &subManager::f);
    r.op("panel", &subManager::panel);
    r.op("pattrenimageselected", &subManager::pattrenimageselected);
    r.op("naildesginSelected", &subManager::naildesginSelected);
    r.op("stoneSelected", &subManager::stoneSelected);
    r.op("stickerselected", &subManager::stickerselected);
    r.op("pattrenremove", &subManager::pattrenremove);
    r.op("artremove", &subManager::artremove);
    r.op("stoneErase", &subManager::stoneErase);
    r.op("stickerrese", &subManager::stickerrese);
    r.op("values", &subManager::values);
    r.op("color_lock_checking", &subManager::color_lock_checking);
    r.op("pattren_lock_checking", &subManager::pattren_lock_checking);
    r.op("art_lock_checking", &subManager::art_lock_checking);
    r.op("sticker_lock_checking", &subManager::sticker_lock_checking);
    r.op("stone_Lock_checking", &subManager::stone_Lock_checking);
}

}  // namespace lacq::game
