/*
 * Shows a rating by swapping each star's sprite between filled and Empty; no field holds the
 * chosen count. OpenRateus and StarSelected both clear the row with DisableAllStars and then
 * relight it from the left through light(). The confirm and decline buttons start hidden, appear
 * on a pick and go away again in CloseRateUs.
 */
#include "game/shell/Rating1.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/anim/tween_animation.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "engine/ui/image.h"
#include "game/ads/ads_calls.h"

namespace lacq::game {

namespace {
constexpr int kStars = 5;

void show(const Ref<SceneObject>& o, bool on) {
    if (o) o->set_active(on);
}
}  // namespace

void Rating1::reflect(scene::Reflector<Rating1>& r) {
    r.field("rateUs", &Rating1::rateUs);
    r.field("Stars", &Rating1::Stars);
    r.field("filled", &Rating1::filled);
    r.field("Empty", &Rating1::Empty);
    r.field("StarAnimator", &Rating1::StarAnimator);
    r.field("rateUsButton", &Rating1::rateUsButton);
    r.field("yesbtn", &Rating1::yesbtn);
    r.field("nobtn", &Rating1::nobtn);
    r.field("rateusdo", &Rating1::rateusdo);
    r.op("OpenRateus", &Rating1::OpenRateus);
    r.op("StarSelected", &Rating1::StarSelected);
    r.op("RateUs", &Rating1::RateUs);
    r.op("CloseRateUs", &Rating1::CloseRateUs);
    r.op("DisableAllStars", &Rating1::DisableAllStars);
}

void Rating1::start() {
    show(yesbtn, false);
    show(nobtn, false);
}

// A star that is not there (a short list, an index past the fifth) is skipped.
void Rating1::light(int star) {
    // The range tests stand before Stars[star] because || stops at the first true one, which keeps
    // a bad index from reading outside the vector.
    if (star < 0 || star >= kStars || star >= static_cast<int>(Stars.size()) || !Stars[star]) return;
    if (ui::Image* image = Stars[star]->get<ui::Image>()) image->sprite = filled;
}

void Rating1::set_star_animation(bool on) {
    if (StarAnimator) StarAnimator->set_enabled(on);
}

void Rating1::OpenRateus() {
    show(rateUs, true);
    set_star_animation(true);
    DisableAllStars();
    // Has to follow the reset, which would empty these two again.
    light(0);
    light(1);
}

void Rating1::StarSelected(int i) {
    if (rateusdo) rateusdo->pause();
    set_star_animation(false);
    DisableAllStars();
    show(yesbtn, true);
    show(nobtn, true);
    // i counts from zero: 2 lights indexes 0, 1 and 2, so three stars. A negative i lights none
    // and 9 lights five at most.
    for (int k = 0; k <= i && k < kStars; ++k) light(k);
}

void Rating1::RateUs() { ads::RateUs(); }

void Rating1::CloseRateUs() {
    show(yesbtn, false);
    show(nobtn, false);
    show(rateUs, false);
    set_star_animation(true);
    // There is no reset before this, so after a pick of index 3 four stars stay lit, while after
    // index 0 the second star joins the first.
    light(0);
    light(1);
}

void Rating1::DisableAllStars() {
    // The list may be shorter or longer than the row: three entries give 3, seven give 5.
    int count = std::min<int>(kStars, static_cast<int>(Stars.size()));
    for (int k = 0; k < count; ++k)
        if (Stars[k])
            if (ui::Image* image = Stars[k]->get<ui::Image>()) image->sprite = Empty;
    // Stars 2 to 4 carry a sparkle as their first child; a reset puts it out.
    for (int k = 2; k < count; ++k)
        if (Stars[k] && !Stars[k]->transform().children().empty())
            Stars[k]->transform().children().front()->object().set_active(false);
}

}  // namespace lacq::game
