#pragma once
// A widget's way to a rewarded ad: WatchAd (bound to a button) asks for a rewarded attempt
// under `rewardID`, and when AdsManager reports the reward earned for that id, the widget
// shows `rewardGranted` (what the reward unlocks, or a "reward granted" note), counts it and
// raises `on_granted` (a scene binds what the reward gives to it).
// The check runs every frame while an attempt of ours is open, on the manager's count of
// rewards earned (the one-frame flag may have come and gone before this update ran).

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::game {

class RewardedAdButton : public Behaviour {
public:
    static void reflect(scene::Reflector<RewardedAdButton>& r);

    std::string rewardID = "reward";
    Ref<SceneObject> rewardGranted;  // shown once the reward has been earned
    int grantedCount = 0;

    void WatchAd();
    void update() override;
    Event<>& on_granted() { return m_on_granted; }

private:
    Event<> m_on_granted;
    bool m_waiting = false;
    int m_earned_before = 0;
};

}  // namespace lacq::game
