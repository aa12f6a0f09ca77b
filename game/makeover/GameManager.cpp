/*
 * Runs the makeover scene by switching objects on and off: the hand view, the close-up of one
 * finger, the tutorial, locks, rings and the menu. Each hand decoration is a container with one
 * child slot per finger. fingersclick opens the close-up and stores the finger; singlefinger and
 * apply_Nobtn carry its work to that finger's slot, apply_yesbtn puts it on all five, and
 * closeupBack drops it. What is carried comes from the selections in subManager and TintaroManager
 * and from one-shot flags such as pattrencheck. start must run first, since it reads tut, which
 * many methods branch on.
 */
#include "game/makeover/GameManager.h"

#include <cmath>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/tween_animation.h"
#include "engine/audio/audio_player.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/scene/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/DragingScript.h"
#include "game/ads/ads_calls.h"
#include "game/makeover/subManager.h"
#include "game/makeover/unlock_order.h"
#include "game/painting/TintaroManager.h"
#include "game/shell/SoundManager.h"

namespace lacq::game {
namespace {

constexpr int kMakeoverScene = 3;
constexpr int kMainMenuScene = 2;
// Finger numbers run from 0 to 4, except in finger_rings and ringingcheck, which count from 1 to
// 5.
constexpr int kFingers = 5;

// Null when either the object or its player is absent; callers test for it, so a scene without
// sound still runs.
AudioPlayer* player_of(World& world, const char* name) {
    SceneObject* o = world.find(name);
    return o ? o->get<AudioPlayer>() : nullptr;
}

void set_sprite(SceneObject* o, const Sprite& sprite) {
    if (!o) return;
    if (auto* image = o->get<ui::Image>()) image->sprite = sprite;
}

void play_clip(SceneObject* o, const char* clip) {
    if (!o) return;
    if (auto* clips = o->get<Animation>()) clips->play(clip);
}

// Gives null outside the list, so callers may pass an index that means "nothing": selection - 1
// with selection 0 asks for -1.
SceneObject* at(const ObjectList& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)];
}

// Finger slots 0 to 4 of a decoration container.
void show_slots(SceneObject& container) {
    const Transform& t = container.transform();
    // Bounded by both the finger count and the children there are, so further children are left as
    // they stand and a short container is no error.
    for (size_t i = 0; i < kFingers && i < t.child_count(); ++i) t.child(i)->object().set_active(true);
}

}  // namespace

// --- partners -----------------------------------------------------------------------------

SoundManager* GameManager::sounds() const {
    // Partners are looked up by object name at each use and may be null; renaming the object in
    // the scene silently cuts the link.
    SceneObject* o = world().find("SoundManager");
    return o ? o->get<SoundManager>() : nullptr;
}

subManager* GameManager::sub() const {
    SceneObject* o = world().find("S_Canvas");
    return o ? o->get<subManager>() : nullptr;
}

TintaroManager* GameManager::tintaro() const {
    SceneObject* o = world().find("Tintaro");
    return o ? o->get<TintaroManager>() : nullptr;
}

// The index must fit every list given, because callers use it on parallel lists such as pictures
// and their lock badges. One short list is enough to refuse it, and an empty list refuses every
// index.
bool GameManager::in_lists(const char* op, int index, std::initializer_list<const ObjectList*> lists) const {
    for (const ObjectList* list : lists) {
        if (index < 0 || static_cast<size_t>(index) >= list->size()) {
            log_warning("GameManager.{}: index {} is outside its list; ignored", op, index);
            return false;
        }
    }
    return true;
}

// --- the two rules of every selection -----------------------------------------------------

void GameManager::count_for_interstitial(const char* diagnostic) {
    // The ad is requested at the second selection and shown at the eighth, which leaves six
    // selections for it to load; then the count starts over. Callers count before the lock check,
    // so taps on locked items count too.
    score += 1;
    if (score == 2) {
        log_info("{}", diagnostic);
        ads::RequestInterstitial();
    }
    if (score == 8) {
        ads::ShowInterstitial();
        score = 0;
    }
}

// True tells the caller to stop without changing anything. The visible badge itself is the lock,
// so badges must be refreshed before selections are made. The tap sound plays either way, the
// locking sound only on a refusal.
bool GameManager::refuse_if_locked(const ObjectList& badges, int no) {
    SoundManager* s = sounds();
    if (s) s->objectclip();
    if (!badge_shown(badges, no)) return false;
    if (s) s->lockingclip();
    pulse_lock_badge(badges, no);
    return true;
}

// --- scene start ---------------------------------------------------------------------------

void GameManager::start() {
    PrefStore& prefs = world().prefs();
    world().time().set_time_scale(1);
    ads::ShowBanner();
    // Read once per scene. When singlefinger stores the tutorial as finished, this member stays 0
    // until the scene is loaded again, which EndTutorial does.
    tut = prefs.get_int("tutorial");
    if (tut == 0) {
        show(tutorialCanvas, true);
        show(handPointingFootSlider, true);
    } else {
        show(tutorialCanvas, false);
    }
    show_all(fingerpos, false);
    if (AudioPlayer* music = player_of(world(), "MusicManager")) music->set_volume(0.5f);
    show(welcomepanel, tut != 0);
    // Every makeover begins with skin 0. gotoCanvas and fingersclick use this value to choose the
    // close-up's finger picture, so one left from an earlier makeover would pick another skin.
    prefs.set_int("skintone", 0);
    prefs.save();
    skinlock_checking();
    bg_lock_chcking();
    ring_lock_checking();
    simple_nail_chcking();
    design_lock_checking();
    // In the "Image" setting 0 means sound on and 1 means muted.
    apply_sound_switch(prefs.get_int("Image"));
}

void GameManager::apply_sound_switch(int image) {
    // Any other value leaves the button picture and both players as they are, in step with
    // musicBtnPressed, which does not flip such a value either.
    if (image != 0 && image != 1) return;
    bool muted = image == 1;
    set_sprite(soundBtn, muted ? musicoff : musicon);
    if (AudioPlayer* music = player_of(world(), "MusicManager")) music->set_mute(muted);
    if (AudioPlayer* effects = player_of(world(), "SoundManager")) effects->set_mute(muted);
}

// --- views, footer, welcome, tutorial ------------------------------------------------------

void GameManager::footersliderSelection(int no) {
    if (!in_lists("footersliderSelection", no, {&footerslider})) return;
    // During the tutorial a footer tap also moves the guide on from the footer to the skin slider.
    if (tut == 0) {
        show(handPointingSkinSlider, true);
        show(handPointingFootSlider, false);
        show(bugintutorial, true);
        show(tutSkinSlider, true);
    }
    if (SoundManager* s = sounds()) s->objectclip();
    // The open panel's tab closes it again (the guided makeover keeps its panel open).
    SceneObject* panel = at(footerslider, no);
    // Must be read before the panels are hidden on the next line; afterwards the tapped panel
    // would look closed and a second tap could not close it.
    bool close = tut != 0 && panel && panel->active_self();
    show_all(footerslider, false);
    show(panel, !close);
}

void GameManager::gotoCanvas() {
    show(maincanvas, false);
    show(secondCanvas, true);
    if (crd) crd->btn();
    show_all(fingerskin, false);
    int skin = world().prefs().get_int("skintone");
    if (in_lists("gotoCanvas", skin, {&fingerskin})) show(at(fingerskin, skin), true);
    // The containers all go on together; what is seen on the hand is decided by the finger slots
    // inside them.
    for (const ObjectList* list : {&stickerpanels, &pattrendesgin, &nailcolor, &nailart, &stonepanel}) show_all(*list, true);
}

void GameManager::show_on_all_fingers(const char* family, const ObjectList& containers, int selection) {
    // Selection 0 stands for nothing chosen, so the whole family is hidden and no container is
    // looked up.
    if (selection == 0) {
        show_all(containers, false);
        return;
    }
    SceneObject* container = at(containers, selection);
    if (!container) {
        // at() gives null both for a bad index and for an empty entry inside the list; only the
        // bad index is logged.
        if (selection < 0 || static_cast<size_t>(selection) >= containers.size())
            log_warning("GameManager.gotoCanvasBack: {} selection {} is outside its list; ignored", family, selection);
        return;
    }
    container->set_active(true);
    show_slots(*container);
}

void GameManager::gotoCanvasBack() {
    show(maincanvas, true);
    show(secondCanvas, false);
    // Everything is hidden first, so that designs from earlier fingers do not show beside the ones
    // chosen now. The tap targets go too; apply_yesbtn brings them back afterwards.
    for (const ObjectList* list : {&touchingfinger, &pattrendesgin, &nailart, &footerslider, &naildesginsimg,
                                   &simplenails, &nailcolor, &stickerpanels, &stonepanel})
        show_all(*list, false);
    subManager* s = sub();
    TintaroManager* t = tintaro();
    // A missing partner counts as selection 0, which hides that family.
    show_on_all_fingers("art", nailart, s ? s->nailartselection : 0);
    show_on_all_fingers("polish", nailcolor, t ? t->nailcolorSelection : 0);
    show_on_all_fingers("pattern", pattrendesgin, s ? s->pattrenSelection : 0);
    show_on_all_fingers("sticker", stickerpanels, s ? s->stickerslected : 0);
    show_on_all_fingers("stone", stonepanel, s ? s->stoneselection : 0);
    if (s) {
        // Only stickers and stones can be dragged on the close-up, so only they need their slots
        // moved to match.
        place_as_on_closeup(stickerpanels, s->stickerpanel, s->stickerslected, {0, 1, 2, 3, 4});
        place_as_on_closeup(stonepanel, s->stonePanel, s->stoneselection, {0, 1, 2, 3, 4});
    }
}

// Gives the motif's distance from the nail's centre as a fraction of the nail's size, so it can be
// used on a nail of another size. On a 200 x 400 nail centred on 0, a motif at (50, -100) gives
// (0.25, -0.25). Without a nail, or with an empty one, the offset is zero, which puts the slot at
// its home.
Vec2 GameManager::closeup_offset(const SceneObject& decoration) const {
    const SceneObject* nail = crd ? static_cast<SceneObject*>(crd->ImageCard) : nullptr;
    const auto* area = nail ? nail->get<ui::RectTransform>() : nullptr;
    if (!area) return {};
    // A draggable decoration is a grip around its motif; the picture is its first child.
    const Transform& t = decoration.transform();
    const Transform& picture = t.child_count() > 0 ? *t.child(0) : t;
    Rect r = area->rect();
    if (r.width <= 0 || r.height <= 0) return {};
    // Taking the position into the nail's own frame removes the canvas scale and the nail's
    // rotation from the result.
    Vec3 p = nail->transform().inverse_transform_point(picture.position());
    return {(p.x - r.center().x) / r.width, (p.y - r.center().y) / r.height};
}

void GameManager::place_slot(SceneObject& slot, Vec2 offset) {
    auto* box = slot.get<ui::RectTransform>();
    if (!box) return;
    // try_emplace stores the position only the first time a slot is seen and returns that one ever
    // after. Measuring from the current position instead would add each new offset to the last.
    Vec2 home = m_slot_homes.try_emplace(slot.id(), box->current_anchored_position()).first->second;
    Rect r = box->rect();
    float turn = slot.transform().local_rotation() * 3.14159265f / 180.0f;
    float x = offset.x * r.width, y = offset.y * r.height;
    // The offset is along the slot's own axes, but the anchored position is measured in its
    // parent, so it is turned by the slot's rotation. For a slot 100 wide turned by 90 degrees, an
    // offset of (0.25, 0) is x = 25, which becomes 25 upwards from home.
    box->set_anchored_position({home.x + x * std::cos(turn) - y * std::sin(turn),
                                home.y + x * std::sin(turn) + y * std::cos(turn)});
}

void GameManager::place_as_on_closeup(const ObjectList& containers, const ObjectList& closeup, int selection,
                                      std::initializer_list<int> fingers) {
    SceneObject* container = at(containers, selection);
    // The two lists are numbered differently: selection 3 is containers[3] on the hand but
    // closeup[2] on the close-up, which has no entry for "none". Selection 0 therefore finds no
    // decoration and nothing is moved.
    SceneObject* decoration = at(closeup, selection - 1);
    if (!container || !decoration) return;
    // Taken from where the decoration lies now, so this has to run before the next fingersclick
    // sends the decorations home.
    Vec2 offset = closeup_offset(*decoration);
    const Transform& t = container->transform();
    for (int k : fingers)
        if (k >= 0 && static_cast<size_t>(k) < t.child_count()) place_slot(t.child(static_cast<size_t>(k))->object(), offset);
}

// --- fingers -------------------------------------------------------------------------------

void GameManager::fingersclick(int finger) {
    // The popup plays its tween backwards and is hidden 0.3 seconds later by tutpopfalse, so the
    // closing can be seen.
    if (tutNailPopUp && tutNailPopUp->active_in_hierarchy()) {
        if (auto* tween = tutNailPopUp->get<TweenAnimation>()) tween->play_backwards();
        invoke("tutpopfalse", 0.3f);
    }
    // Must come before btn, which uses the nail picture this puts in place, and before anything on
    // the hand is changed.
    closeup_nail_from_hand(finger);
    if (crd) crd->btn();
    // After "apply to all" the slots of all five fingers are lit. The first finger opened
    // afterwards clears them once, and from then on work is again carried finger by finger.
    if (aplyallchecing) {
        tryu();
        aplyallchecing = false;
    }
    subManager* s = sub();
    if (s) {
        s->values();
        show(s->ApplyBtn, false);
    }
    // Read back by singlefinger; written through with the next save.
    world().prefs().set_int("fingerclick", finger);
    show(maincanvas, false);
    show(secondCanvas, true);
    show_all(fingerskin, false);
    if (s) {
        for (const ObjectList* list : {&s->pattrenimg, &s->naildesgins, &s->stonePanel, &s->stickerpanel, &s->childpanel})
            show_all(*list, false);
        // Each finger's decorations start where the scene puts them, not where the last finger's went.
        for (const ObjectList* list : {&s->stonePanel, &s->stickerpanel})
            for (const Ref<SceneObject>& o : *list)
                if (o)
                    if (auto* drag = o->get<DragingScript>()) drag->return_home();
    }
    if (crd) {
        show_all(crd->nailcolor, false);
        crd->object().set_active(true);
    }
    // The containers must be active before the work is carried back: show_finger_slot switches on
    // only the slot, and a slot under an inactive container stays unseen.
    for (const ObjectList* list : {&stickerpanels, &pattrendesgin, &nailcolor, &nailart, &stonepanel}) show_all(*list, true);
    int skin = world().prefs().get_int("skintone");
    if (in_lists("fingersclick", skin, {&fingerskin})) {
        SceneObject* finger_picture = at(fingerskin, skin);
        show(finger_picture, true);
        // The tutorial's close-up shows the same finger as the hand.
        if (finger_picture && tutfinger)
            if (auto* image = finger_picture->get<ui::Image>()) set_sprite(tutfinger, image->sprite);
    }
    // The first opening leaves scratchAllow alone; once checking has been raised below, each later
    // opening turns it off before work on the new finger begins.
    if (checking)
        if (TintaroManager* t = tintaro()) t->scratchAllow = false;
    checking = true;
    // The opened finger loses its tap target. closeupBack gives back just this one, while both
    // answers to the apply-to-all question give back all of them.
    if (finger >= 0 && finger < kFingers) show(at(touchingfinger, finger), false);
    else log_warning("GameManager.fingersclick: finger {} is outside 0 to 4; no tap target hidden", finger);
    show(tutorialCanvas, false);
    // In the tutorial its own second canvas replaces the close-up that was switched on above, so
    // this has to stay at the end.
    if (tut == 0) {
        show(tutorialSecondCanvas, true);
        show(secondCanvas, false);
    } else {
        show(tutorialSecondCanvas, false);
    }
}

// Finds the picture a finger shows on the hand: printed designs are searched first, then nail
// shapes, then the default nails. The first active set with a picture for this finger wins. `out`
// is written only when the result is true.
bool GameManager::hand_nail(int finger, Sprite& out) const {
    auto sprite_of = [&out](const SceneObject* o) {
        const auto* image = o ? o->get<ui::Image>() : nullptr;
        // An image whose sprite has no name counts as showing nothing, so the search goes on to
        // the next set.
        if (!image || image->sprite.name.empty()) return false;
        out = image->sprite;
        return true;
    };
    // A printed design or a nail shape shows a picture on every finger; else the default nails.
    for (const ObjectList* list : {&naildesginsimg, &simplenails})
        for (const Ref<SceneObject>& set : *list) {
            if (!set || !set->active_self()) continue;
            const Transform& t = set->transform();
            if (finger >= 0 && static_cast<size_t>(finger) < t.child_count() &&
                sprite_of(&t.child(static_cast<size_t>(finger))->object()))
                return true;
        }
    return sprite_of(at(defaultnails, finger));
}

void GameManager::closeup_nail_from_hand(int finger) {
    // The tutorial's close-up is a canvas of its own, with its own nail.
    Sprite nail;
    if (tut == 0 || !crd || !hand_nail(finger, nail)) return;
    // btn covers the close-up's nail with nailImg's picture: the finger's nail as the hand
    // shows it. The scene's first btn changes nothing, so the first close-up is given it here,
    // as the covering the set-up starts from, unless a colour has been chosen already.
    set_sprite(crd->nailImg, nail);
    if (!crd->c && !crd->checks) {
        set_sprite(crd->ImageCard, nail);
        crd->temp1 = nail;
        crd->ScratchSurfaceSprite = nail;
    }
}

// Empties the hand's decorations by switching off the slots while their containers stay on, so
// that one slot can be lit again later without bringing back the other four.
void GameManager::tryu() {
    for (const ObjectList* list : {&stickerpanels, &pattrendesgin, &nailcolor, &stonepanel, &nailart})
        for (const Ref<SceneObject>& container : *list) {
            if (!container) continue;
            container->set_active(true);
            const Transform& t = container->transform();
            for (size_t i = 0; i < kFingers && i < t.child_count(); ++i) t.child(i)->object().set_active(false);
        }
}

// Lights one finger's slot and leaves the other four as they are, which is how fingers keep
// different designs. k is cast without a check here, because carry_to_open_finger has already held
// it to 0 to 4.
void GameManager::show_finger_slot(const char* family, const ObjectList& containers, int selection, int k) {
    SceneObject* container = at(containers, selection);
    if (!container) {
        log_warning("GameManager.singlefinger: {} selection {} is outside its list; ignored", family, selection);
        return;
    }
    const Transform& t = container->transform();
    if (static_cast<size_t>(k) < t.child_count()) t.child(static_cast<size_t>(k))->object().set_active(true);
}

void GameManager::singlefinger() {
    PrefStore& prefs = world().prefs();
    // The tutorial ends here: the fact is saved at once and the ending panels come up, but nothing
    // is carried to the hand, since the scene is loaded afresh next.
    if (tut == 0) {
        prefs.set_int("tutorial", 1);
        prefs.save();
        ads::LogEventInGame("tutorial_finished");
        show(tutorialEndingContainer, true);
        show(tutorialEndingPanel, true);
        return;
    }
    show(maincanvas, true);
    show(secondCanvas, false);
    // The default nails come back under the decorations, and the whole-hand designs and shapes go,
    // because they would cover the nails of all fingers at once.
    show_all(defaultnails, true);
    for (const ObjectList* list : {&footerslider, &naildesginsimg, &simplenails}) show_all(*list, false);
    carry_to_open_finger("singlefinger");
}

void GameManager::carry_to_open_finger(const char* op) {
    // The finger stored by fingersclick. It comes from the preferences, so it is checked before it
    // is used as an index.
    int k = world().prefs().get_int("fingerclick");
    if (k < 0 || k >= kFingers) {
        log_warning("GameManager.{}: finger {} is outside 0 to 4; nothing carried to the hand", op, k);
        return;
    }
    subManager* s = sub();
    TintaroManager* t = tintaro();
    int pattern = s ? s->pattrenSelection : 0;
    int art = s ? s->nailartselection : 0;
    // With no pattern chosen for this finger, the containers are still switched on so that
    // patterns on the other fingers stay visible. The art below follows the same rule.
    if (pattern == 0) show_all(pattrendesgin, true);
    // Each flag is used once and lowered, so work is carried only for families raised since the
    // last carry and the finger's other slots are not touched.
    if (pattrencheck) {
        show_finger_slot("pattern", pattrendesgin, pattern, k);
        pattrencheck = false;
    }
    if (art == 0) show_all(nailart, true);
    if (nailarts) {
        show_finger_slot("art", nailart, art, k);
        nailarts = false;
    }
    if (stickercheckk) {
        show_finger_slot("sticker", stickerpanels, s ? s->stickerslected : 0, k);
        // The position is copied for this finger only; slots of fingers finished earlier keep the
        // place they were given.
        if (s) place_as_on_closeup(stickerpanels, s->stickerpanel, s->stickerslected, {k});
        stickercheckk = false;
    }
    if (stonechecks) {
        show_finger_slot("stone", stonepanel, s ? s->stoneselection : 0, k);
        if (s) place_as_on_closeup(stonepanel, s->stonePanel, s->stoneselection, {k});
        stonechecks = false;
    }
    if (nailcolorcheckk) {
        show_finger_slot("polish", nailcolor, t ? t->nailcolorSelection : 0, k);
        nailcolorcheckk = false;
    }
}

void GameManager::applyallpanel() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    show(applyallconatiner, true);
}

void GameManager::apply_yesbtn() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    // Has to come before the tap targets are shown below, because gotoCanvasBack hides them.
    gotoCanvasBack();
    show(applyallconatiner, false);
    // Makes the next fingersclick clear the slots through tryu.
    aplyallchecing = true;
    show_all(touchingfinger, true);
}

void GameManager::apply_Nobtn() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    show(applyallconatiner, false);
    // Nail shape 0 goes on and stays on, because simplenails is not among the lists hidden below.
    show(at(simplenails, 0), true);
    show(maincanvas, true);
    show(secondCanvas, false);
    for (const ObjectList* list : {&pattrendesgin, &nailart, &footerslider, &naildesginsimg, &nailcolor, &stickerpanels,
                                   &stonepanel})
        show_all(*list, false);
    // Declining loses nothing: "not on all nails" keeps the open finger's work on that finger,
    // as the hand button would; the finished fingers show what they carry at once (their slots
    // kept their state; a finger tap would bring back the same), and every finger, the one
    // just declined included, can be opened again.
    for (const ObjectList* list : {&stickerpanels, &pattrendesgin, &nailcolor, &nailart, &stonepanel}) show_all(*list, true);
    carry_to_open_finger("apply_Nobtn");
    show_all(touchingfinger, true);
}

void GameManager::applyallclose() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    show(applyallconatiner, false);
}

// Leaves the close-up without keeping its work. Nothing is carried to the hand, and the flags are
// lowered so that a later carry does not pick up what was abandoned here.
void GameManager::closeupBack() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    show(applyallconatiner, false);
    show(maincanvas, true);
    show(secondCanvas, false);
    pattrencheck = nailarts = stickercheckk = stonechecks = nailcolorcheckk = false;
    if (TintaroManager* t = tintaro()) t->scratchAllow = false;
    int k = world().prefs().get_int("fingerclick");
    // Undoes the hiding done by fingersclick, so the same finger can be opened again.
    if (k >= 0 && k < kFingers) show(at(touchingfinger, k), true);
}

// Closes one thing a press, innermost first: the close-up, then an open footer panel, then the
// menu is toggled. During the tutorial the key does nothing, so the guided steps cannot be left
// halfway.
void GameManager::backPressed() {
    if (tut == 0) return;
    if (secondCanvas && secondCanvas->active_self()) {
        closeupBack();
        return;
    }
    for (const Ref<SceneObject>& panel : footerslider)
        if (panel && panel->active_self()) {
            if (SoundManager* s = sounds()) s->ButtonSoundClip();
            show_all(footerslider, false);
            return;
        }
    // With nothing else open the key slides the in-game menu in (its home button is the way
    // out a phone's back key expects), and a second press slides it out again.
    settingBtnPressed();
}

// Both routines run side by side: the start panel goes at once, the popup comes after 0.1 seconds
// and the welcome panel goes after 0.7.
void GameManager::welcomepnalok() {
    show(strtpnel, false);
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    start_routine(wit());
    start_routine(nailPopWait());
}

Routine GameManager::wit() {
    co_await WaitForSeconds{0.7f};
    show(welcomepanel, false);
}

// The popup is up from 0.1 to 9.6 seconds, then plays backwards for half a second and is hidden at
// 10.1. fingersclick may close it sooner.
Routine GameManager::nailPopWait() {
    co_await WaitForSeconds{0.1f};
    show(tutNailPopUp, true);
    co_await WaitForSeconds{9.5f};
    if (tutNailPopUp)
        if (auto* tween = tutNailPopUp->get<TweenAnimation>()) tween->play_backwards();
    co_await WaitForSeconds{0.5f};
    show(tutNailPopUp, false);
}

// fingersclick passes this method's name to invoke as text, so renaming it means changing that
// string as well.
void GameManager::tutpopfalse() { show(tutNailPopUp, false); }

void GameManager::EndTutorial() { start_routine(OK()); }

// The ad gets three seconds to load behind the loading screen and is shown, and a second later the
// scene starts over. start then reads the tutorial as finished and opens the normal makeover.
Routine GameManager::OK() {
    ads::RequestInterstitial();
    show(loading, true);
    co_await WaitForSeconds{3};
    ads::ShowInterstitial();
    co_await WaitForSeconds{1};
    world().load_scene(kMakeoverScene);
}

// --- hand and nails ------------------------------------------------------------------------

void GameManager::bg_img_change(int no) {
    // The selections all keep this order: check the index, count the tap, refuse a locked item,
    // and only then change the picture. Hiding the old choice before the lock check would leave
    // nothing shown after a refusal.
    if (!in_lists("bg_img_change", no, {&bg_images, &bg_lock})) return;
    count_for_interstitial("bg image show add");
    if (refuse_if_locked(bg_lock, no)) return;
    show_all(bg_images, false);
    SceneObject* chosen = at(bg_images, no);
    show(chosen, true);
    // The close-up's background takes the same picture, so both views match.
    if (chosen)
        if (auto* image = chosen->get<ui::Image>()) set_sprite(secondCanvsBg, image->sprite);
}

void GameManager::skinToneSelection(int no) {
    if (!in_lists("skinToneSelection", no, {&skincolorimg, &skintone_lock})) return;
    count_for_interstitial("skintone select show add");
    if (refuse_if_locked(skintone_lock, no)) return;
    show_all(skincolorimg, false);
    show(at(skincolorimg, no), true);
    // Stored as well as shown, because the close-up picks its finger picture from this setting and
    // not from the hand.
    world().prefs().set_int("skintone", no);
    world().prefs().save();
    // Only tone 1 moves the pointing hand on from the skin slider to the nail polish; other tones
    // bring back the first tutorial hand and leave the pointer where it is.
    if (no == 1) {
        show(tutHandSkin1, false);
        show(tutHandSkin2, true);
        show(handPointingSkinSlider, false);
        show(handPointingNailPolish, true);
    } else {
        show(tutHandSkin1, true);
        show(tutHandSkin2, false);
    }
}

void GameManager::simplenalSelection(int no) {
    if (!in_lists("simplenalSelection", no, {&simplenails, &simplenail_lock})) return;
    count_for_interstitial("simple nail show add");
    if (refuse_if_locked(simplenail_lock, no)) return;
    // A nail shape replaces everything on the hand. The decoration containers are hidden but not
    // emptied: their slots keep their state and show again when fingersclick switches the
    // containers on.
    for (const ObjectList* list : {&stonepanel, &stickerpanels, &naildesginsimg, &defaultnails, &simplenails,
                                   &pattrendesgin, &nailart, &nailcolor})
        show_all(*list, false);
    show(at(simplenails, no), true);
}

void GameManager::naildesginsSelection(int no) {
    if (!in_lists("naildesginsSelection", no, {&naildesginsimg, &desgn_lock})) return;
    count_for_interstitial("nail design show add");
    if (refuse_if_locked(desgn_lock, no)) return;
    // Printed designs and nail shapes exclude each other, so each selection hides the other's list
    // as well as its own before showing one entry.
    for (const ObjectList* list : {&simplenails, &defaultnails, &naildesginsimg, &stickerpanels, &pattrendesgin,
                                   &nailcolor, &nailart, &stonepanel})
        show_all(*list, false);
    show(at(naildesginsimg, no), true);
}

// --- rings ---------------------------------------------------------------------------------

const ObjectList* GameManager::ring_set(int index) const {
    // Index 0 is ringset1 and index 9 is ringset10; anything else gives null.
    const ObjectList* sets[] = {&ringset1, &ringset2, &ringset3, &ringset4, &ringset5,
                                &ringset6, &ringset7, &ringset8, &ringset9, &ringset10};
    return index >= 0 && index < 10 ? sets[index] : nullptr;
}

const ObjectList* GameManager::finger_rings(int finger) const {
    // Counts from 1: finger 1 is finger1rings, while 0 and 6 give null.
    const ObjectList* fingers[] = {&finger1rings, &finger2rings, &finger3rings, &finger4rings, &finger5rings};
    return finger >= 1 && finger <= kFingers ? fingers[finger - 1] : nullptr;
}

void GameManager::ringPanel() {
    log_info("aaa gya ander");
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    PrefStore& prefs = world().prefs();
    // The ring hint is shown the first time only. The mark is set here and reaches the disk with a
    // later save.
    if (prefs.get_int("ringtutorial") == 0) {
        log_info("chal gya player pref");
        show(ringtutoial, true);
        prefs.set_int("ringtutorial", 1);
    }
    if (!in_lists("ringPanel", a, {&Ring_lock, &ringsetpanels})) return;
    // A locked set returns without a sound or a pulse, leaving the panel that was open and
    // slectedRingset unchanged.
    if (badge_shown(Ring_lock, a)) return;
    slectedRingset = a;
    show_all(ringsetpanels, false);
    show(at(ringsetpanels, a), true);
    returnRingsets();
}

void GameManager::returnRingsets() {
    for (int i = 0; i < 5; ++i)
        for (int set = 0; set < 10; ++set) {
            const ObjectList& rings = *ring_set(set);
            // A short list is reported once, at the first missing ring: with 3 rings the warning
            // comes at i = 3 and not again at i = 4. An empty entry inside the list is passed over
            // without a message.
            if (SceneObject* ring = at(rings, i)) play_clip(ring, "Ring2");
            else if (i == static_cast<int>(rings.size()))
                log_warning("GameManager.returnRingsets: ringset{} holds {} rings, not 5", set + 1, rings.size());
        }
}

void GameManager::ringsets1Selection(int i) {
    log_info("aa gya function ky ander");
    // Works on the set that ringPanel opened last, so the ring index is checked against that set's
    // own length.
    const ObjectList* rings = ring_set(slectedRingset);
    if (!rings) return;
    if (!in_lists("ringsets1Selection", i, {rings})) return;
    play_clip(at(*rings, i), "Ring1");
    if (slectedRingset == 0) show(ringtutoial, false);
}

void GameManager::ringbtn(int r) {
    // Whether the fingers carry design r is asked when a ring is put on (ringingcheck).
    if (!in_lists("ringbtn", r, {&Ring_lock})) return;
    count_for_interstitial("ring show add");
    // ringPanel goes by the member a, not by r, and runs before the lock check, so its panel can
    // open even when design r is refused.
    ringPanel();
    if (refuse_if_locked(Ring_lock, r)) return;
    // Choosing a ring takes two steps: the finger markers appear now, and the design is kept in
    // ringvalue until ringingcheck is called with the finger to put it on.
    show_all(fingerpos, true);
    ringvalue = r;
}

void GameManager::ringingcheck(int b) {
    const ObjectList* rings = finger_rings(b);
    if (!rings) return;
    if (!in_lists("ringingcheck", ringvalue, {rings})) return;
    // Only this finger's rings are hidden, so a finger wears one design at a time and the others
    // keep theirs.
    show_all(*rings, false);
    SceneObject* ring = at(*rings, ringvalue);
    show(ring, true);
    play_clip(ring, "Ring1");
    show(ringtutoial, false);
    log_info("{}", ringvalue);
}

void GameManager::ringearseall() {
    // finger_rings cannot give null here, because b stays within 1 to 5.
    for (int b = 1; b <= kFingers; ++b) show_all(*finger_rings(b), false);
}

// --- progression ---------------------------------------------------------------------------

void GameManager::skinlock_checking() {
    // One set of "skin" keys drives two badge lists, the normal slider's and the tutorial's, so
    // both must be refreshed together. The ring badges below are paired in the same way.
    refresh_lock_badges(world().prefs(), "skin", skintone_lock, tut == 0);
    refresh_lock_badges(world().prefs(), "skin", tutSkin_lock, tut == 0);
}
void GameManager::bg_lock_chcking() { refresh_lock_badges(world().prefs(), "bg", bg_lock); }
void GameManager::ring_lock_checking() {
    refresh_lock_badges(world().prefs(), "ring", Ring_lock);
    refresh_lock_badges(world().prefs(), "ring", ringset_lock);
}
void GameManager::simple_nail_chcking() { refresh_lock_badges(world().prefs(), "simplenail", simplenail_lock); }
void GameManager::design_lock_checking() { refresh_lock_badges(world().prefs(), "nail_des", desgn_lock); }

void GameManager::unlockingobjects() {
    PrefStore& prefs = world().prefs();
    int n = prefs.get_int("playingvalue");
    // Play counts start at 1: count 1 unlocks entry 0 of the order. A count of 0, or one past the
    // end of the table, unlocks nothing and leaves the panel picture alone.
    if (n < 1 || n > static_cast<int>(kUnlockOrder.size())) return;
    // Stored before the badges are refreshed below, since those read the same preferences; the
    // other way round the new item would still look locked.
    prefs.set_int(kUnlockOrder[static_cast<size_t>(n - 1)], 0);
    prefs.save();
    ads::LogEventInGame("item_unlocked", "key", kUnlockOrder[static_cast<size_t>(n - 1)]);
    // The picture list is separate from the unlock order and may be shorter. The item is unlocked
    // all the same and only its picture is missing.
    if (static_cast<size_t>(n) <= unlockingobj.size()) set_sprite(panelimg, unlockingobj[static_cast<size_t>(n - 1)]);
    else log_warning("GameManager.unlockingobjects: no unlock picture for play count {}", n);
    skinlock_checking();
    bg_lock_chcking();
    ring_lock_checking();
    simple_nail_chcking();
    design_lock_checking();
    if (subManager* s = sub()) {
        s->color_lock_checking();
        s->pattren_lock_checking();
        s->art_lock_checking();
        s->sticker_lock_checking();
        s->stone_Lock_checking();
    }
}

void GameManager::unlockok() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    show(unlockpanel, false);
    ads::ShowInterstitial();
    world().load_scene(kMainMenuScene);
}

// --- in-game menu --------------------------------------------------------------------------

void GameManager::settingBtnPressed() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    // pressedCounter is 0 with the menu in and 1 with it out, and the clips and the button's
    // picture follow it. With any other value only the sound plays.
    if (pressedCounter == 0) {
        play_clip(homeBtn, "homeBtnOut");
        play_clip(replayBtn, "replayBtnOut");
        play_clip(storeBtn, "moreBtnOut");
        play_clip(soundBtn, "SoundBtnOut");
        pressedCounter = 1;
        set_sprite(settingBtn, settingclose);
    } else if (pressedCounter == 1) {
        play_clip(homeBtn, "homeBtnIn");
        play_clip(replayBtn, "replayBtnIn");
        play_clip(storeBtn, "moreBtnIn");
        play_clip(soundBtn, "SoundBtnIn");
        pressedCounter = 0;
        set_sprite(settingBtn, settingBtnS);
    }
}

void GameManager::musicBtnPressed() {
    PrefStore& prefs = world().prefs();
    int image = prefs.get_int("Image");
    if (image != 0 && image != 1) return;
    // Stored now, written with the next save.
    prefs.set_int("Image", image == 0 ? 1 : 0);
    // Given the same flipped value that was just stored, so the icon, both players and the setting
    // agree: 0 becomes 1 and mutes, 1 becomes 0 and unmutes.
    apply_sound_switch(image == 0 ? 1 : 0);
}

void GameManager::homebtn() {
    ads::RequestInterstitial();
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    ads::ShowInterstitial();
    world().load_scene(kMainMenuScene);
}

void GameManager::replay() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    // Loading the same scene runs start again, which puts the skin tone back to 0 and refreshes
    // the locks.
    world().load_scene(kMakeoverScene);
}

void GameManager::moregame() {
    if (SoundManager* s = sounds()) s->ButtonSoundClip();
    ads::MoreGames();
}

// --- table ---------------------------------------------------------------------------------

void GameManager::reflect(scene::Reflector<GameManager>& r) {
    // Binds the scene's names to members. The strings have to match what the scenes use, odd
    // spellings included, so renaming a member is possible only if its string stays as it is.
    reflect_capture(r);
    r.field("maincanvas", &GameManager::maincanvas);
    r.field("secondCanvas", &GameManager::secondCanvas);
    r.field("footer", &GameManager::footer);
    r.field("footerslider", &GameManager::footerslider);
    r.field("secondCanvsBg", &GameManager::secondCanvsBg);
    r.field("applyallconatiner", &GameManager::applyallconatiner);
    r.field("screenshotpanel", &GameManager::screenshotpanel);
    r.field("waitingscreen", &GameManager::waitingscreen);
    r.field("capimg", &GameManager::capimg);
    r.field("unlockpanel", &GameManager::unlockpanel);
    r.field("panelimg", &GameManager::panelimg);
    r.field("unlockingobj", &GameManager::unlockingobj);
    r.field("welcomepanel", &GameManager::welcomepanel);
    r.field("strtpnel", &GameManager::strtpnel);
    r.field("loading", &GameManager::loading);

    r.field("bg_images", &GameManager::bg_images);
    r.field("skincolorimg", &GameManager::skincolorimg);
    r.field("fingerskin", &GameManager::fingerskin);
    r.field("simplenails", &GameManager::simplenails);
    r.field("naildesginsimg", &GameManager::naildesginsimg);
    r.field("defaultnails", &GameManager::defaultnails);

    r.field("touchingfinger", &GameManager::touchingfinger);
    r.field("nailcolor", &GameManager::nailcolor);
    r.field("pattrendesgin", &GameManager::pattrendesgin);
    r.field("nailart", &GameManager::nailart);
    r.field("stickerpanels", &GameManager::stickerpanels);
    r.field("stonepanel", &GameManager::stonepanel);
    r.field("crd", &GameManager::crd);
    r.field("pattrencheck", &GameManager::pattrencheck);
    r.field("nailarts", &GameManager::nailarts);
    r.field("stickercheckk", &GameManager::stickercheckk);
    r.field("stonechecks", &GameManager::stonechecks);
    r.field("nailcolorcheckk", &GameManager::nailcolorcheckk);
    r.field("aplyallchecing", &GameManager::aplyallchecing);
    r.field("checking", &GameManager::checking);

    r.field("ringsetpanels", &GameManager::ringsetpanels);
    r.field("ringset1", &GameManager::ringset1);
    r.field("ringset2", &GameManager::ringset2);
    r.field("ringset3", &GameManager::ringset3);
    r.field("ringset4", &GameManager::ringset4);
    r.field("ringset5", &GameManager::ringset5);
    r.field("ringset6", &GameManager::ringset6);
    r.field("ringset7", &GameManager::ringset7);
    r.field("ringset8", &GameManager::ringset8);
    r.field("ringset9", &GameManager::ringset9);
    r.field("ringset10", &GameManager::ringset10);
    r.field("finger1rings", &GameManager::finger1rings);
    r.field("finger2rings", &GameManager::finger2rings);
    r.field("finger3rings", &GameManager::finger3rings);
    r.field("finger4rings", &GameManager::finger4rings);
    r.field("finger5rings", &GameManager::finger5rings);
    r.field("fingerpos", &GameManager::fingerpos);
    r.field("ringtutoial", &GameManager::ringtutoial);
    r.field("slectedRingset", &GameManager::slectedRingset);
    r.field("ringvalue", &GameManager::ringvalue);
    r.field("a", &GameManager::a);

    r.field("skintone_lock", &GameManager::skintone_lock);
    r.field("bg_lock", &GameManager::bg_lock);
    r.field("Ring_lock", &GameManager::Ring_lock);
    r.field("simplenail_lock", &GameManager::simplenail_lock);
    r.field("desgn_lock", &GameManager::desgn_lock);
    r.field("tutSkin_lock", &GameManager::tutSkin_lock);
    r.field("ringset_lock", &GameManager::ringset_lock);

    r.field("settingBtn", &GameManager::settingBtn);
    r.field("homeBtn", &GameManager::homeBtn);
    r.field("replayBtn", &GameManager::replayBtn);
    r.field("storeBtn", &GameManager::storeBtn);
    r.field("soundBtn", &GameManager::soundBtn);
    r.field("captureBtn", &GameManager::captureBtn);
    r.field("musicon", &GameManager::musicon);
    r.field("musicoff", &GameManager::musicoff);
    r.field("settingBtnS", &GameManager::settingBtnS);
    r.field("settingclose", &GameManager::settingclose);
    // Running state such as this counter, score and the carry flags is in the table too, so the
    // scene can give it a starting value other than the default in the class.
    r.field("pressedCounter", &GameManager::pressedCounter);

    r.field("score", &GameManager::score);
    r.field("tut", &GameManager::tut);
    r.field("load_s01_texture", &GameManager::load_s01_texture);

    r.field("tutorialCanvas", &GameManager::tutorialCanvas);
    r.field("tutorialSecondCanvas", &GameManager::tutorialSecondCanvas);
    r.field("tutfinger", &GameManager::tutfinger);
    r.field("handPointingFootSlider", &GameManager::handPointingFootSlider);
    r.field("handPointingSkinSlider", &GameManager::handPointingSkinSlider);
    r.field("handPointingNailPolish", &GameManager::handPointingNailPolish);
    r.field("tutSkinSlider", &GameManager::tutSkinSlider);
    r.field("tutHandSkin1", &GameManager::tutHandSkin1);
    r.field("tutHandSkin2", &GameManager::tutHandSkin2);
    r.field("bugintutorial", &GameManager::bugintutorial);
    r.field("tutNailPopUp", &GameManager::tutNailPopUp);
    r.field("tutorialEndingContainer", &GameManager::tutorialEndingContainer);
    r.field("tutorialEndingPanel", &GameManager::tutorialEndingPanel);

    // From here on the entries are operations, bound by name like the fields. Several take an int,
    // such as a finger or an item number, and check it themselves before using it as an index.
    r.op("footersliderSelection", &GameManager::footersliderSelection);
    r.op("gotoCanvas", &GameManager::gotoCanvas);
    r.op("gotoCanvasBack", &GameManager::gotoCanvasBack);
    r.op("welcomepnalok", &GameManager::welcomepnalok);
    r.op("tutpopfalse", &GameManager::tutpopfalse);
    r.op("EndTutorial", &GameManager::EndTutorial);
    r.op("bg_img_change", &GameManager::bg_img_change);
    r.op("skinToneSelection", &GameManager::skinToneSelection);
    r.op("simplenalSelection", &GameManager::simplenalSelection);
    r.op("naildesginsSelection", &GameManager::naildesginsSelection);
    r.op("fingersclick", &GameManager::fingersclick);
    r.op("tryu", &GameManager::tryu);
    r.op("singlefinger", &GameManager::singlefinger);
    r.op("applyallpanel", &GameManager::applyallpanel);
    r.op("apply_yesbtn", &GameManager::apply_yesbtn);
    r.op("apply_Nobtn", &GameManager::apply_Nobtn);
    r.op("applyallclose", &GameManager::applyallclose);
    r.op("closeupBack", &GameManager::closeupBack);
    r.op("backPressed", &GameManager::backPressed);
    r.op("ringbtn", &GameManager::ringbtn);
    r.op("ringPanel", &GameManager::ringPanel);
    r.op("returnRingsets", &GameManager::returnRingsets);
    r.op("ringsets1Selection", &GameManager::ringsets1Selection);
    r.op("ringingcheck", &GameManager::ringingcheck);
    r.op("ringearseall", &GameManager::ringearseall);
    r.op("unlockingobjects", &GameManager::unlockingobjects);
    r.op("skinlock_checking", &GameManager::skinlock_checking);
    r.op("bg_lock_chcking", &GameManager::bg_lock_chcking);
    r.op("ring_lock_checking", &GameManager::ring_lock_checking);
    r.op("simple_nail_chcking", &GameManager::simple_nail_chcking);
    r.op("design_lock_checking", &GameManager::design_lock_checking);
    r.op("unlockok", &GameManager::unlockok);
    r.op("screenShot", &GameManager::screenShot);
    r.op("LoadTextureToFile", &GameManager::LoadTextureToFile);
    r.op("shareBtn", &GameManager::shareBtn);
    r.op("sharetohome", &GameManager::sharetohome);
    r.op("settingBtnPressed", &GameManager::settingBtnPressed);
    r.op("musicBtnPressed", &GameManager::musicBtnPressed);
    r.op("homebtn", &GameManager::homebtn);
    r.op("replay", &GameManager::replay);
    r.op("moregame", &GameManager::moregame);
}

}  // namespace lacq::game
