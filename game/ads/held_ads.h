#pragma once
// How AdsManager holds its full-screen ads (interstitial, rewarded, app-open).
//
// A full-screen ad is held in its format's slot until it ends. A newer ad loaded while the held
// one is on screen takes the slot, and the one on screen waits aside until its own close or
// failure ends it: replacing it outright would take it off the screen with no close event, and
// leave the loading panel up and app-open ads barred for the rest of the launch.

#include <memory>
#include <utility>

namespace lacq::game {

template <typename Ad>
void hold(std::unique_ptr<Ad>& slot, std::unique_ptr<Ad>& on_screen, std::unique_ptr<Ad> fresh) {
    if (slot && slot->is_showing()) on_screen = std::move(slot);
    slot = std::move(fresh);
}

// Ends `which`, wherever it is held.
template <typename Ad>
void end_ad(std::unique_ptr<Ad>& slot, std::unique_ptr<Ad>& on_screen, const Ad* which) {
    for (std::unique_ptr<Ad>* p : {&slot, &on_screen}) {
        if (*p && p->get() == which) {
            (*p)->destroy();
            p->reset();
        }
    }
}

}  // namespace lacq::game
