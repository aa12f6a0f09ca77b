// AdsManager's banner and MREC: each view is loaded once and shown or hidden on request; a
// failed load is asked again after the format's refresh rate plus retry delay, never sooner
// than kMinimumViewRetryDelay.

#include <algorithm>

#include "engine/core/log.h"
#include "game/ads/AdsManager.h"
#include "platform/ads/primary_ad_network.h"

namespace lacq::game {

using platform::AdError;
using platform::BannerView;

namespace {

// Takes a view off the screen for good, if there is one.
void drop(std::unique_ptr<BannerView>& view) {
    // Leaves the pointer null, so the bannerView and bannerMREC checks elsewhere skip a view that
    // is gone.
    if (view) {
        view->destroy();
        view.reset();
    }
}

}  // namespace

// Every accepted request replaces the whole view: the old one is dropped first, so two banners
// never share the screen. The guards run before the drop, so a refused request leaves the current
// view alone.
void AdsManager::RequestBanner() {
    debug("Banner Ad Load Request Enter");
    if (!isPrimaryInitialized || consentWithdrawn || !show_banner_ad) return;
    platform::PrimaryAdNetwork* network = primary();
    if (!network) return;
    drop(bannerView);
    debug("Banner Ad Load Request");
    platform::AdSize size = isUsingAdaptiveBanner
                                ? network->current_orientation_anchored_adaptive_banner_size(platform::AdSize::kFullWidth)
                                : platform::AdSize::banner();
    bannerView = std::make_unique<BannerView>(*network, primaryBannerId, size, selectBannerPosition);
    // Any position other than Top or Bottom leaves isBannerTop as it was.
    if (selectBannerPosition == platform::AdPosition::Top) isBannerTop = true;
    else if (selectBannerPosition == platform::AdPosition::Bottom) isBannerTop = false;
    BannerView& view = *bannerView;
    view.load_ad(platform::AdRequest{});
    view.on_loaded().subscribe([this] {
        isBannerLoaded = true;
        debug("Banner Ad loaded");
        if (bannerView) bannerView->show();
        // isBannerShowing holds what callers last asked for. A banner nobody has asked for yet is
        // hidden as soon as it loads.
        if (!isBannerShowing) HideBanner();
    });
    view.on_load_failed().subscribe([this](const AdError&) {
        debug("Banner Ad Failed To loaded");
        drop(bannerView);
        // With the initial values this waits 10 + 120 = 130 s; when both delays read 0 the minimum
        // applies and it waits 10 s.
        invoke("RequestBanner", std::max(banner_ad_refresh_rate + banner_ad_retry_delay, kMinimumViewRetryDelay));
    });
    view.on_clicked().subscribe([this] {
        debug("Banner Ad Clicked");
        LogEvent("banner_ad_clicked");
    });
    view.on_full_screen_content_opened().subscribe([this] { debug("Banner Ad Opened"); });
    view.on_full_screen_content_closed().subscribe([this] { debug("Banner Ad Closed"); });
    debug("Banner Ad Load Request Loaded");
}

void AdsManager::ShowBanner() {
    if (!show_banner_ad) return;
    if (isBannerLoaded) {
        if (bannerView) {
            bannerView->show();
            debug("Banner Ad Show");
        }
    } else {
        debug("Banner Ad Not Loaded");
    }
    // Recorded even when nothing has loaded, so that on_loaded leaves the banner visible once it
    // arrives. With show_banner_ad off the early return skips this too.
    isBannerShowing = true;
}

void AdsManager::HideBanner() {
    // Clears the wish as well as hiding the view, so a caller that means to restore the banner
    // must read isBannerShowing before calling this, as ShowAppOpenAdAvailable does.
    isBannerShowing = false;
    if (bannerView) {
        bannerView->hide();
        debug("Hide Banner");
    }
}

void AdsManager::RequestMREC() {
    if (!show_mrec_ad || consentWithdrawn || !isMrecAllowedToRequestAd) return;
    platform::PrimaryAdNetwork* network = primary();
    if (!network) return;
    drop(bannerMREC);
    // Closed only once a network is known to exist, because just the two load answers below reopen
    // it. Until one of them comes, further requests return at the top.
    isMrecAllowedToRequestAd = false;
    bannerMREC = std::make_unique<BannerView>(*network, primaryMRECId, platform::AdSize::medium_rectangle(),
                                              MRECBannerPosition);
    BannerView& view = *bannerMREC;
    view.load_ad(platform::AdRequest{});
    view.on_loaded().subscribe([this] {
        log_info("MREC AD IS LOADED");
        isMrecAllowedToRequestAd = true;
        if (bannerMREC) {
            bannerMREC->show();
            // The same rule as for the banner: isMRECShowing decides whether the loaded view stays
            // up.
            if (!isMRECShowing) bannerMREC->hide();
        }
    });
    view.on_load_failed().subscribe([this](const AdError&) {
        drop(bannerMREC);
        // Without this the retry scheduled below would be turned away by its own guard.
        isMrecAllowedToRequestAd = true;
        invoke("RequestMREC", std::max(mrec_ad_refresh_rate + mrec_ad_retry_delay, kMinimumViewRetryDelay));
        log_info("MREC AD IS FAIL TO LOADED");
    });
    view.on_clicked().subscribe([this] {
        log_info("MREC AD IS ON AD IS CLICKED");
        LogEvent("mrec_ad_clicked");
    });
    view.on_full_screen_content_opened().subscribe([] { log_info("MREC AD IS FULL SCREEN CONTENT IS OPENED"); });
    view.on_full_screen_content_closed().subscribe([] { log_info("MREC AD IS FULL SCREEN CONTENT IS CLOSED"); });
}

void AdsManager::ShowMREC() {
    if (!show_mrec_ad) return;
    // Set whether or not a view exists, so an MREC that loads later stays visible.
    isMRECShowing = true;
    if (bannerMREC) bannerMREC->show();
}

void AdsManager::HideMREC() {
    // Hides without dropping: the view stays loaded and ShowMREC can bring it back without a new
    // request.
    isMRECShowing = false;
    if (bannerMREC) bannerMREC->hide();
}

}  // namespace lacq::game
