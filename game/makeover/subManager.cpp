#include "game/makeover/subManager.h"

#include "engine/core/world.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

void subManager::start() {
    show(ApplyBtn, false);
    color_lock_checking();
    pattren_lock_checking();
    art_lock_checking();
    sticker_lock_checking();
    stone_Lock_checking();
    tut = world().prefs().get_int("tutorial");
}

void subManager::color_lock_checking() { refresh_lock_badges(world().prefs(), "color", color_lock); }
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
    r.op("color_lock_checking", &subManager::color_lock_checking);
    r.op("pattren_lock_checking", &subManager::pattren_lock_checking);
    r.op("art_lock_checking", &subManager::art_lock_checking);
    r.op("sticker_lock_checking", &subManager::sticker_lock_checking);
    r.op("stone_Lock_checking", &subManager::stone_Lock_checking);
}

}  // namespace lacq::game
