#include "game/shell/mainManager.h"

#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "engine/ui/image.h"
#include "game/ads/ads_calls.h"
#include "game/shell/PopUpManager.h"
#include "game/shell/shell_audio.h"

namespace lacq::game {

void mainManager::reflect(scene::Reflector<mainManager>& r) {
    r.field("soundBtn", &mainManager::soundBtn);
    r.field("musicoff", &mainManager::musicoff);
    r.field("musicon", &mainManager::musicon);
    r.field("canvasrateuspanel", &mainManager::canvasrateuspanel);
    r.field("rateusyes", &mainManager::rateusyes);
    r.field("rateusno", &mainManager::rateusno);
    r.field("loadingpanel", &mainManager::loadingpanel);
    r.op("playbtn", &mainManager::playbtn);
    r.op("P_policy", &mainManager::P_policy);
    r.op("privacyChoice", &mainManager::privacyChoice);
    r.op("more", &mainManager::more);
    r.op("rateus", &mainManager::rateus);
    r.op("musicBtnPressed", &mainManager::musicBtnPressed);
    r.op("EXIT", &mainManager::EXIT);
    r.op("rateusclose", &mainManager::rateusclose);
    r.op("rateusbuttonclick", &mainManager::rateusbuttonclick);
}

void mainManager::start() {
    world().time().set_time_scale(1);
    ads::ShowBanner();
    ads::RequestInterstitial();
    show_mute_state(world().prefs().get_int("Image"));
}

void mainManager::show_mute_state(int image) {
    if (image != 0 && image != 1) return;
    bool muted = image == 1;
    if (soundBtn)
        if (ui::Image* picture = soundBtn->get<ui::Image>()) picture->sprite = muted ? musicoff : musicon;
    set_players_muted(world(), muted);
}

void mainManager::playbtn() {
    click_sound(world());
    start_routine(showad());
}

Routine mainManager::showad() {
    if (loadingpanel) loadingpanel->set_active(true);
    co_await WaitForSeconds{3};
    ads::ShowInterstitial();
    // The interstitial comes up over the makeover scene; the load does not wait for it.
    world().load_scene(3);
}

void mainManager::P_policy() {
    click_sound(world());
    ads::PrivacyPolicy();
}

void mainManager::privacyChoice() {
    click_sound(world());
    ads::PrivacyOptions();
}

void mainManager::more() {
    click_sound(world());
    ads::MoreGames();
}

// The rating button's own sound; the scene binds it to the star panel as well.
void mainManager::rateus() { click_sound(world()); }

// The click is asked for before the players' mute flags change, so muting cuts it off and
// unmuting lets it be heard.
void mainManager::musicBtnPressed() {
    click_sound(world());
    PrefStore& prefs = world().prefs();
    int image = prefs.get_int("Image");
    if (image == 1) {
        prefs.set_int("Image", 0);
        prefs.save();
        show_mute_state(0);
    } else if (image == 0) {
        prefs.set_int("Image", 1);
        prefs.save();
        show_mute_state(1);
    }
}

// No click sound here: the pop-up comes up silently.
void mainManager::EXIT() {
    if (SceneObject* popup = world().find("PopupCanvas"))
        if (PopUpManager* manager = popup->get<PopUpManager>()) manager->displayApplicationQuitPopup();
}

void mainManager::rateusclose() {
    if (canvasrateuspanel) canvasrateuspanel->set_active(false);
}

void mainManager::rateusbuttonclick() {
    click_sound(world());
    ads::RateUs();
}

}  // namespace lacq::game
