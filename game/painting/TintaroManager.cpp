/*
 * Sets up the image that takes the scratch strokes and, for each colour picked, lays the last
 * staged nail sprite over the new polish object. The sprite travels through temp1:
 * nialcolorSelected stages it there, and the next colour choice puts it on the host as the
 * covering to be rubbed away. A colour handler first asks colour_locked, then takes a fresh mask,
 * covers the host and only after that stages its own sprite. That order matters, because staging
 * overwrites the covering still needed. awake must have run before, since it builds the mask
 * material that paint_on hands to the host.
 */
#include "game/painting/TintaroManager.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/reflect.h"
#include "engine/ui/image.h"
#include "game/makeover/GameManager.h"
#include "game/makeover/lock_badges.h"
#include "game/makeover/subManager.h"
#include "game/shell/SoundManager.h"

namespace lacq::game {

void TintaroManager::awake() {
    tut = world().prefs().get_int("tutorial");
    // Comes before host_on_image, which gives the host scratchSurfaceMaterial; that material is
    // built in here.
    set_up_camera_and_materials();
    // The painting panel always paints on an image; RenderType is not consulted.
    set_active(MeshCard, false);
    set_active(SpriteCard, false);
    // A saved value of 0 selects the tutorial's host, and tut keeps it for color1 to test again.
    // Writing the preference later does not change tut by itself.
    SceneObject* host = tut == 0 ? tutorialImageCard : ImageCard;
    set_active(host, true);
    host_on_image(host);
}

void TintaroManager::btn() {
    if (c) {
        // Stays an empty sprite when nailImg or its image is missing; the host and temp1 then both
        // receive that empty sprite.
        Sprite nail_sprite;
        if (nailImg)
            if (auto* image = nailImg->get<ui::Image>()) nail_sprite = image->sprite;
        if (ImageCard)
            if (auto* host = ImageCard->get<ui::Image>()) host->sprite = nail_sprite;
        // The new mask also clears the surface's stroke history, so strokes on the previous nail
        // can no longer be taken back.
        if (Card) Card->CreateRenderTexture();
        // A fresh nail is unpainted: its read-out says 0 before the first stroke.
        if (Progress) Progress->reset_completion();
        // Without this the next colour would cover the new nail with the sprite staged for the
        // previous one.
        temp1 = nail_sprite;
    }
    c = true;
}

namespace {

subManager* sub_of(World& world) {
    SceneObject* o = world.find("S_Canvas");
    return o ? o->get<subManager>() : nullptr;
}

void hide(const Ref<SceneObject>& o) {
    if (o) o->set_active(false);
}

}  // namespace

bool TintaroManager::colour_locked(int i) {
    subManager* s = sub_of(world());
    // With no subManager in the world no colour counts as locked.
    if (!s || !badge_shown(s->color_lock, i)) return false;
    if (SceneObject* o = world().find("SoundManager"))
        if (auto* sounds = o->get<SoundManager>()) sounds->lockingclip();
    pulse_lock_badge(s->color_lock, i);
    return true;
}

void TintaroManager::fresh_pass() {
    if (Card) Card->CreateRenderTexture();
    // A finished nail latches the meter; the next colour's pass is measured from 0 again, so
    // the read-out and the apply button follow every finger, not only the first.
    if (Progress) Progress->reset_completion();
}

// A null host returns before Surface is touched, so strokes keep going to the previous host.
// Moving Surface takes no new measurement here; the surface keeps the image size it already has.
void TintaroManager::paint_on(SceneObject* host, const Sprite& covering) {
    if (!host) return;
    if (Card) Card->Surface = &host->transform();
    if (auto* image = host->get<ui::Image>()) {
        image->sprite = covering;
        image->material = scratchSurfaceMaterial;
    }
}

void TintaroManager::nialcolorSelected(int b) {
    // The negative test comes first because the cast would turn -1 into a huge index. The index
    // must fit both lists: with 20 polish objects and 18 sprites, 18 is refused, and the shown
    // polish and temp1 both stay as they were.
    if (b < 0 || static_cast<size_t>(b) >= nailcolor.size() || static_cast<size_t>(b) >= nail.size()) {
        log_warning("TintaroManager.nialcolorSelected: index {} is outside its list; ignored", b);
        return;
    }
    for (const Ref<SceneObject>& o : nailcolor) hide(o);
    if (SceneObject* polish = nailcolor[static_cast<size_t>(b)]) polish->set_active(true);
    temp1 = nail[static_cast<size_t>(b)];
}

void TintaroManager::color1() {
    if (tut == 0) {
        if (handPointingNailPolishChildSlider) handPointingNailPolishChildSlider->set_active(false);
        if (handPointingPuttingNailpolish) handPointingPuttingNailpolish->set_active(true);
        if (singlebutton) singlebutton->set_active(true);
        if (handPointingOnHandButton) handPointingOnHandButton->set_active(false);
    }
    if (colour_locked(0)) return;
    subManager* s = sub_of(world());
    fresh_pass();
    if (s) hide(s->ApplyBtn);
    // Before any colour but 2 was chosen the host keeps the set-up's covering.
    paint_on(tut == 0 ? tutorialImageCard : ImageCard, checks ? temp1 : ScratchSurfaceSprite);
    checks = true;
    nialcolorSelected(0);
    scratchAllow = true;
    nailcolorSelection = 1;
    if (s && !s->childpanel.empty()) hide(s->childpanel[0]);
    if (SceneObject* o = world().find("GameManager"))
        if (auto* gm = o->get<GameManager>()) gm->nailcolorcheckk = true;
}

// Numbers start at 1 and list indices at 0, so colour 3 uses nail[2]. Picking 3 and then 5 covers
// the host with nail[2] on the second pick and leaves nail[4] staged. A locked colour returns
// before any painting state changes.
void TintaroManager::choose_colour(int number, bool sets_checks) {
    int i = number - 1;
    if (colour_locked(i)) return;
    if (subManager* s = sub_of(world())) {
        hide(s->ApplyBtn);
        if (!s->childpanel.empty()) hide(s->childpanel[0]);
    }
    if (sets_checks) checks = true;
    fresh_pass();
    // The nail is covered with the colour chosen last; temp1 then moves on to this one.
    ScratchSurfaceSprite = temp1;
    paint_on(ImageCard, temp1);
    nialcolorSelected(i);
    nailcolorSelection = number;
    scratchAllow = true;
    if (SceneObject* o = world().find("GameManager"))
        if (auto* gm = o->get<GameManager>()) gm->nailcolorcheckk = true;
}

// As checks is untouched, picking colour 2 first and then colour 1 makes color1 use
// ScratchSurfaceSprite, the covering colour 2 was painted over, and not nail[1].
void TintaroManager::c2() { choose_colour(2, false); }
void TintaroManager::color3() { choose_colour(3, true); }
void TintaroManager::color4() { choose_colour(4, true); }
void TintaroManager::color5() { choose_colour(5, true); }
void TintaroManager::color6() { choose_colour(6, true); }
void TintaroManager::color7() { choose_colour(7, true); }
void TintaroManager::color8() { choose_colour(8, true); }
void TintaroManager::color9() { choose_colour(9, true); }
void TintaroManager::color10() { choose_colour(10, true); }
void TintaroManager::color11() { choose_colour(11, true); }
void TintaroManager::color12() { choose_colour(12, true); }
void TintaroManager::color13() { choose_colour(13, true); }
void TintaroManager::color14() { choose_colour(14, true); }
void TintaroManager::color15() { choose_colour(15, true); }
void TintaroManager::color16() { choose_colour(16, true); }
void TintaroManager::color17() { choose_colour(17, true); }
void TintaroManager::color18() { choose_colour(18, true); }
void TintaroManager::color19() { choose_colour(19, true); }
void TintaroManager::color20() { choose_colour(20, true); }

// Registers the shared set-up fields first, then this class's own fields and handlers. A new
// colour handler needs its own r.op line here to be reachable by name.
void TintaroManager::reflect(scene::Reflector<TintaroManager>& r) {
    reflect_setup(r);
    r.field("nail", &TintaroManager::nail);
    r.field("temp1", &TintaroManager::temp1);
    r.field("checks", &TintaroManager::checks);
    r.field("nailcolor", &TintaroManager::nailcolor);
    r.field("nailcolorSelection", &TintaroManager::nailcolorSelection);
    r.field("nailImg", &TintaroManager::nailImg);
    r.field("scratchAllow", &TintaroManager::scratchAllow);
    r.field("singlebutton", &TintaroManager::singlebutton);
    r.field("tutorialImageCard", &TintaroManager::tutorialImageCard);
    r.field("handPointingNailPolishChildSlider", &TintaroManager::handPointingNailPolishChildSlider);
    r.field("handPointingPuttingNailpolish", &TintaroManager::handPointingPuttingNailpolish);
    r.field("handPointingOnHandButton", &TintaroManager::handPointingOnHandButton);
    r.field("tut", &TintaroManager::tut);
    r.field("c", &TintaroManager::c);
    r.op("btn", &TintaroManager::btn);
    r.op("color1", &TintaroManager::color1);
    r.op("c2", &TintaroManager::c2);
    r.op("color3", &TintaroManager::color3);
    r.op("color4", &TintaroManager::color4);
    r.op("color5", &TintaroManager::color5);
    r.op("color6", &TintaroManager::color6);
    r.op("color7", &TintaroManager::color7);
    r.op("color8", &TintaroManager::color8);
    r.op("color9", &TintaroManager::color9);
    r.op("color10", &TintaroManager::color10);
    r.op("color11", &TintaroManager::color11);
    r.op("color12", &TintaroManager::color12);
    r.op("color13", &TintaroManager::color13);
    r.op("color14", &TintaroManager::color14);
    r.op("color15", &TintaroManager::color15);
    r.op("color16", &TintaroManager::color16);
    r.op("color17", &TintaroManager::color17);
    r.op("color18", &TintaroManager::color18);
    r.op("color19", &TintaroManager::color19);
    r.op("color20", &TintaroManager::color20);
    r.op("nialcolorSelected", &TintaroManager::nialcolorSelected);
}

}  // namespace lacq::game
