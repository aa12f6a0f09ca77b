#pragma once
// The persistent pop-up on "PopupCanvas", drawn above every scene: a heading, a message and
// three sets of buttons for its three modes. Message mode shows OK and keeps whatever heading
// and message the caller wrote; quit mode asks "Are you sure you want to quit this game?"
// under "Alert" with yes and no; rating mode asks under "RATE THIS GAME" with rate, later and
// never. A mode sets its buttons and texts, then shows `popUpCanvas`, all within one call.
// One live instance for the whole process; copies in scenes loaded later destroy themselves
// when created.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::ui {
class Image;
class Text;
}  // namespace lacq::ui

namespace lacq::game {

class PopUpManager : public Behaviour {
public:
    static void reflect(scene::Reflector<PopUpManager>& r);
    static PopUpManager* instance;

    Ref<SceneObject> popUpCanvas;  // the whole pop-up, shown and hidden as one
    Ref<ui::Text> popUpHeadingText;
    Ref<ui::Text> popUpMessageText;
    Ref<ui::Image> okButton;
    Ref<ui::Image> appQuitYesButton;
    Ref<ui::Image> appQuitNoButton;
    Ref<ui::Image> rateYesButton;
    Ref<ui::Image> rateLaterButton;
    Ref<ui::Image> rateNeverButton;

    void awake() override;
    void start() override;
    void on_destroy() override;

    void DisplayPopUp();
    void displayApplicationQuitPopup();
    void showRatingPopup();
    void OKPressed();
    // Saves the store and ends the application.
    void quitGame();
    void RatingYesPressed();
    // Remembers "NeverRate" = 1, saved at once.
    void RatingNeverPressed();

private:
    enum class Mode { Message, Quit, Rating };
    void show_mode(Mode mode);
};

}  // namespace lacq::game
