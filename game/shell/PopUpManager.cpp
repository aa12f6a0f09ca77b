/*
 * Turns one shared canvas into three different pop-ups by switching buttons on and off. Each
 * opening call ends in show_mode, which sets all six buttons before it shows the canvas. The
 * answers come back through the operations registered in reflect: OKPressed hides the canvas, and
 * RatingYesPressed and RatingNeverPressed finish by calling it.
 */
#include "game/shell/PopUpManager.h"

#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/ads_calls.h"
#include "game/shell/persistent_singleton.h"

namespace lacq::game {

PopUpManager* PopUpManager::instance = nullptr;

void PopUpManager::reflect(scene::Reflector<PopUpManager>& r) {
    r.field("popUpCanvas", &PopUpManager::popUpCanvas);
    r.field("popUpHeadingText", &PopUpManager::popUpHeadingText);
    r.field("popUpMessageText", &PopUpManager::popUpMessageText);
    r.field("okButton", &PopUpManager::okButton);
    r.field("appQuitYesButton", &PopUpManager::appQuitYesButton);
    r.field("appQuitNoButton", &PopUpManager::appQuitNoButton);
    r.field("rateYesButton", &PopUpManager::rateYesButton);
    r.field("rateLaterButton", &PopUpManager::rateLaterButton);
    r.field("rateNeverButton", &PopUpManager::rateNeverButton);
    r.op("DisplayPopUp", &PopUpManager::DisplayPopUp);
    r.op("displayApplicationQuitPopup", &PopUpManager::displayApplicationQuitPopup);
    r.op("showRatingPopup", &PopUpManager::showRatingPopup);
    r.op("OKPressed", &PopUpManager::OKPressed);
    r.op("quitGame", &PopUpManager::quitGame);
    r.op("RatingYesPressed", &PopUpManager::RatingYesPressed);
    r.op("RatingNeverPressed", &PopUpManager::RatingNeverPressed);
}

void PopUpManager::awake() { become_instance(instance, *this); }

void PopUpManager::start() { world().keep_alive(object()); }

void PopUpManager::on_destroy() { release_instance(instance, *this); }

// Sets every button on each call, not just the mode's own, because the buttons keep their state
// from the last pop-up: Message after Rating has to turn three rating buttons off as well as
// okButton on.
void PopUpManager::show_mode(Mode mode) {
    // A button reference that is not set is skipped, so the pop-up still opens with the rest.
    auto show = [](const Ref<ui::Image>& button, bool on) {
        if (button) button->object().set_active(on);
    };
    show(okButton, mode == Mode::Message);
    show(appQuitYesButton, mode == Mode::Quit);
    show(appQuitNoButton, mode == Mode::Quit);
    show(rateYesButton, mode == Mode::Rating);
    show(rateLaterButton, mode == Mode::Rating);
    show(rateNeverButton, mode == Mode::Rating);
    if (popUpCanvas) popUpCanvas->set_active(true);
}

// The caller has written the heading and the message.
void PopUpManager::DisplayPopUp() { show_mode(Mode::Message); }

// Called while another pop-up is up, this replaces it, since the texts and the canvas are shared;
// nothing here brings the earlier one back.
void PopUpManager::displayApplicationQuitPopup() {
    if (popUpHeadingText) popUpHeadingText->set_text("Alert");
    if (popUpMessageText) popUpMessageText->set_text("Are you sure you want to quit this game?");
    show_mode(Mode::Quit);
}

void PopUpManager::showRatingPopup() {
    if (popUpHeadingText) popUpHeadingText->set_text("RATE THIS GAME");
    if (popUpMessageText)
        popUpMessageText->set_text("How do you like this game? Help others by rating it on the AppStore");
    show_mode(Mode::Rating);
}

void PopUpManager::OKPressed() {
    if (popUpCanvas) popUpCanvas->set_active(false);
}

// The save comes before the quit request, so it is done while the application is still running.
void PopUpManager::quitGame() {
    world().prefs().save();
    world().application().quit();
}

// Leaves "NeverRate" as it is; of the operations here only RatingNeverPressed writes that key.
void PopUpManager::RatingYesPressed() {
    ads::RateUs();
    OKPressed();
}

void PopUpManager::RatingNeverPressed() {
    world().prefs().set_int("NeverRate", 1);
    world().prefs().save();
    OKPressed();
}

}  // namespace lacq::game
