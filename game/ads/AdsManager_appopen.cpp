// AdsManager's app-open ads: asked for at the splash's call and on each return to the
// foreground, one load at a time; the loading panel stays up for the whole 6 s wait, a visible
// banner steps aside while the ad shows, and after any full-screen ad ends the next app-open ad
// waits 3 s.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/AdsManager.h"
#include "game/ads/held_ads.h"
#include "platform/ads/primary_ad_network.h"

namespace lacq::game {

using platform::AdError;
using platform::AppOpenAd;

void AdsManager::OnAppStateChanged(platform::AppState state) {
    log_info("App State changed to : {}", platform::app_state_name(state));
    if (state == platform::AppState::Foreground) RequestAppOpenAd();
}

void AdsManager::ShowAppOpenAd() {
    PrefStore& prefs = world().prefs();
    int value = prefs.get_int("notOpeningFirstTime");
    if (value == 1) return;
    if (value == 2) {
        prefs.set_int("notOpeningFirstTime", 3);
        prefs.save();
        return;
    }
    RequestAppOpenAd();
}

void AdsManager::RequestAppOpenAd() {
    debug("AppOpenAd-Request To Load_Enter");
    if (!showAppOpenAd || !isPrimaryInitialized || consentWithdrawn || isShowingAd || !show_appopen_ad ||
        Only_One_AppOpen_Ad_Req_Allow)
        return;
    platform::PrimaryAdNetwork* network = primary();
    if (!network) return;
    Only_One_AppOpen_Ad_Req_Allow = true;
    m_app_open_load_pending = true;
    debug("AppOpenAd-Request To Load");
    start_routine(ShowAppOpenAdAvailable());
    AppOpenAd::load(
        *network, primaryAppOpenAdId, appOpenAdOrientation, platform::AdRequest{},
        [this](std::unique_ptr<AppOpenAd> ad, std::optional<AdError> error) {
            Only_One_AppOpen_Ad_Req_Allow = false;
            m_app_open_load_pending = false;
            if (!ad || error) {
                debug("AppOpenAd-Fail To Load");
                return;
            }
            AppOpenAd* held = ad.get();
            hold(appOpenAd, m_app_open_on_screen, std::move(ad));
            held->on_clicked().subscribe([this] {
                debug("App open ad click");
                LogEvent("app_open_ad_clicked");
            });
            held->on_full_screen_content_opened().subscribe([this] {
                debug("App open ad opened");
                isShowingAd = true;
            });
            held->on_full_screen_content_closed().subscribe([this, held] {
                log_info("APP OPEN AD IS FULL SCREEN CONTENT CLOSED");
                end_ad(appOpenAd, m_app_open_on_screen, held);
                isShowingAd = false;
                show_banner_again_after_app_open();
                show_loading_panel(false);
                start_routine(PermitAppOpenAdShow());
                release_app_open_gate();
            });
            held->on_full_screen_content_failed().subscribe([this, held](const AdError&) {
                debug("App open ad fail to show");
                end_ad(appOpenAd, m_app_open_on_screen, held);
                release_app_open_gate();
                // Nothing came up: the panel goes and the banner hidden for the ad comes back.
                show_banner_again_after_app_open();
                show_loading_panel(false);
            });
            debug("AppOpenAd-Loaded");
        },
        this);
}

// The ad that ends may be one held from an earlier request while a newer load is still on its
// way; that load's own answer opens the gate, or two loads would be in flight at once.
void AdsManager::release_app_open_gate() {
    if (!m_app_open_load_pending) Only_One_AppOpen_Ad_Req_Allow = false;
}

void AdsManager::show_banner_again_after_app_open() {
    if (usingBannerAd && bannerhiddenforappopen) {
        bannerhiddenforappopen = false;
        ShowBanner();
    }
}

Routine AdsManager::ShowAppOpenAdAvailable() {
    show_loading_panel(true);
    // Always the whole wait, even when the ad has loaded sooner.
    co_await WaitForSecondsRealtime{6};
    // Consent withdrawn during the wait: nothing is shown.
    if (!consentWithdrawn && appOpenAd && appOpenAd->can_show_ad()) {
        if (isBannerShowing) bannerhiddenforappopen = true;
        HideBanner();
        appOpenAd->show();
        log_info("show app open");
    } else {
        show_loading_panel(false);
        start_routine(PermitAppOpenAdShow());
    }
}

Routine AdsManager::PermitAppOpenAdShow() {
    co_await WaitForSecondsRealtime{3};
    showAppOpenAd = true;
}

}  // namespace lacq::game
