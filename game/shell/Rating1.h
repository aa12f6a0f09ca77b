#pragma once
// The five-star rating panel. It opens with the first two stars lit and the star animation
// running; picking a star stops the animation and the tween, lights the stars up to it and
// offers confirm (the store page) and decline. Every pick resets all five stars first, so a
// lower pick after a higher one leaves only the lower count lit. Closing keeps the stars as
// they are; the next opening resets them to two.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/render/sprite.h"

namespace lacq {
class Animation;
class TweenAnimation;
}  // namespace lacq

namespace lacq::game {

class Rating1 : public Behaviour {
public:
    static void reflect(scene::Reflector<Rating1>& r);

    Ref<SceneObject> rateUs;               // the panel
    std::vector<Ref<SceneObject>> Stars;   // left to right; the first five are used
    Sprite filled;
    Sprite Empty;
    Ref<Animation> StarAnimator;           // runs while no star has been picked
    Ref<SceneObject> rateUsButton;
    Ref<SceneObject> yesbtn;
    Ref<SceneObject> nobtn;
    Ref<TweenAnimation> rateusdo;          // paused once a star is picked

    void start() override;

    void OpenRateus();
    void StarSelected(int i);
    void RateUs();
    void CloseRateUs();
    void DisableAllStars();

private:
    void light(int star);
    void set_star_animation(bool on);
};

}  // namespace lacq::game
