// AdsManager's interstitials: the primary network's load (after the skip counter the remote
// configuration seeds), and the show that puts the loading panel up for a second and then
// shows the primary ad, else the secondary one, else nothing.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/AdsManager.h"
#include "game/ads/held_ads.h"
#include "platform/ads/primary_ad_network.h"

namespace lacq::game {

using platform::AdError;
using platform::InterstitialAd;

void AdsManager::RequestInterstitial() {
    debug("Interstitial load to request Enter");
    if (!isPrimaryInitialized || consentWithdrawn || !show_interstitial_ad || isInterstitial1Loading) return;
    PrefStore& prefs = world().prefs();
    float skip = prefs.get_float("Interstitial_Call_After");
    if (skip > 0) {
        prefs.set_float("Interstitial_Call_After", skip - 1);
        return;
    }
    if (interstitial) {
        if (interstitial->can_show_ad()) return;
        // On screen: its close handler frees the slot; destroying it now would take it off the
        // screen without a close, leaving the loading panel up.
        if (interstitial->is_showing()) return;
        interstitial->destroy();
        interstitial.reset();
    }
    platform::PrimaryAdNetwork* network = primary();
    if (!network) return;
    debug("Interstitial load to request");
    isInterstitial1Loading = true;
    InterstitialAd::load(
        *network, primaryInterstitialId1, platform::AdRequest{},
        [this](std::unique_ptr<InterstitialAd> ad, std::optional<AdError> error) {
            isInterstitial1Loading = false;
            if (!ad || error) {
                debug("Interstitial Ad Fail To Load");
                return;
            }
            debug("Interstitial Ad Loaded");
            InterstitialAd* held = ad.get();
            hold(interstitial, m_interstitial_on_screen, std::move(ad));
            held->on_clicked().subscribe([this] {
                debug("Interstitial Ad Clicked");
                LogEvent("interstitial_ad_clicked");
            });
            held->on_full_screen_content_opened().subscribe([this] { debug("Interstitial Ad Opened"); });
            held->on_full_screen_content_closed().subscribe([this, held] {
                end_ad(interstitial, m_interstitial_on_screen, held);
                show_loading_panel(false);
                start_routine(PermitAppOpenAdShow());
                debug("Interstitial Ad closed");
            });
            held->on_full_screen_content_failed().subscribe([this, held](const AdError&) {
                end_ad(interstitial, m_interstitial_on_screen, held);
                // Nothing came up over the panel the showing routine put up: take it down.
                show_loading_panel(false);
                start_routine(PermitAppOpenAdShow());
                debug("Interstitial Ad Show To failed");
            });
        },
        this);
}

void AdsManager::ShowInterstitial() {
    if (!show_interstitial_ad || consentWithdrawn) return;
    if (interstitial && interstitial->can_show_ad()) {
        debug("Show Interstitial_1");
        start_routine(ShowingInterstitial());
    } else if (isSecondaryInterstitialLoaded) {
        debug("Show secondary network interstitial");
        start_routine(ShowingInterstitial());
    } else {
        debug("Secondary network interstitial not loaded; loading it");
        LoadSecondaryInterstitial();
    }
}

Routine AdsManager::ShowingInterstitial() {
    show_loading_panel(true);
    co_await WaitForSecondsRealtime{1};
    showAppOpenAd = false;
    // Chosen again now: the ad that started the routine may be gone, or another one ready.
    platform::SecondaryAdNetwork* network = world().service<platform::SecondaryAdNetwork>();
    if (consentWithdrawn) {
        show_loading_panel(false);
    } else if (interstitial && interstitial->can_show_ad()) {
        interstitial->show();
    } else if (isSecondaryInterstitialLoaded && network) {
        network->show(secondaryInterstitialId, this);
    } else {
        show_loading_panel(false);
        start_routine(PermitAppOpenAdShow());
    }
}

void AdsManager::AfterAttemptInterstitial() {
    PrefStore& prefs = world().prefs();
    if (prefs.get_int("firsttimeenter") != 0) return;
    prefs.set_int("firsttimeenter", 1);
    float seed = prefs.get_float("interstitial_after_attempt");
    prefs.set_float("Interstitial_Call_After", seed);
    log_info("FirstTimeEnter");
    log_info("{}attemp", seed);
    prefs.save();
}

}  // namespace lacq::game
