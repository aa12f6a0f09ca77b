#pragma once
// The splash scene (build index 0): it waits for the consent button. Each press starts its own
// OpenMenu routine (show `loading`, 6 s, an app-open ad, 4 s, the pre-loading scene), so a
// second press within 4 s asks for a second app-open ad, and the first routine's scene load
// ends the second before its own load. The decline button changes nothing. The privacy link
// opens the settings' "links.privacy_policy" in the browser.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/core/routine.h"

namespace lacq::game {

class SplashManager : public Behaviour {
public:
    static void reflect(scene::Reflector<SplashManager>& r);

    Ref<SceneObject> loading;  // the loading indicator OpenMenu shows

    void start() override;

    void consentGiven();
    void consentNotGiven();
    void privacyPolicyClicked();

private:
    Routine OpenMenu();
};

}  // namespace lacq::game
