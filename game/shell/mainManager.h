#pragma once
// The main menu (build index 2). On its first frame it sets the time scale to 1, asks for the
// banner and an interstitial and applies the mute switch "Image" to the music button and both
// players. Its operations are the menu's buttons: play (click, the loading panel, 3 s, an
// interstitial, the makeover scene), privacy (the consent form again; the policy is linked from
// it), more games, rate, music on/off and exit.
// The menu keeps no state of its own: the mute state lives in the store and on the players.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/core/routine.h"
#include "engine/render/sprite.h"

namespace lacq::game {

class mainManager : public Behaviour {
public:
    static void reflect(scene::Reflector<mainManager>& r);

    Ref<SceneObject> soundBtn;  // the music button; its image shows musicon or musicoff
    Sprite musicoff;
    Sprite musicon;
    Ref<SceneObject> canvasrateuspanel;
    Ref<SceneObject> rateusyes;
    Ref<SceneObject> rateusno;
    Ref<SceneObject> loadingpanel;

    void start() override;

    void playbtn();
    void P_policy();
    // The privacy button: the consent form again (its link leads to the privacy policy), so
    // the player can give or withdraw consent as easily.
    void privacyChoice();
    void more();
    void rateus();
    void musicBtnPressed();
    void EXIT();
    void rateusclose();
    void rateusbuttonclick();

private:
    Routine showad();
    // 0: sound on, 1: muted; any other stored value leaves the button and players alone.
    void show_mute_state(int image);
};

}  // namespace lacq::game
