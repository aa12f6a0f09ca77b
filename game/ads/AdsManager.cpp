#include "game/ads/AdsManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "game/ads/GDPRScript.h"
#include "game/ads/RemoteConfigManager.h"
#include "game/shell/persistent_singleton.h"
#include "platform/ads/primary_ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/consent/consent_service.h"

namespace lacq::game {

using platform::AdError;
using platform::AppOpenAd;
using platform::BannerView;
using platform::InterstitialAd;
using platform::RewardedAd;

namespace {

constexpr const char* kDefaultStorePagePrefix = "https://play.google.com/store/apps/details?id=";

// A full-screen ad is held in its format's slot until it ends. A newer ad loaded while the held
// one is on screen takes the slot, and the one on screen waits aside until its own close or
// failure ends it: replacing it outright would take it off the screen with no close event, and
// leave the loading panel up and app-open ads barred for the rest of the launch.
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

std::string link_from(const Settings* settings, const char* table, Stores store) {
    int index = static_cast<int>(store);
    if (!settings || index < 0 || index > 10) return {};
    const nlohmann::json& links = settings->json(table);
    if (!links.is_array() || index >= static_cast<int>(links.size()) || !links[index].is_string()) return {};
    return links[index].get<std::string>();
}

}  // namespace

AdsManager* AdsManager::instance = nullptr;

AdsManager::AdsManager() = default;

AdsManager::~AdsManager() = default;

platform::PrimaryAdNetwork* AdsManager::primary() {
    auto* network = world().service<platform::PrimaryAdNetwork>();
    if (!network && !m_reported_missing_primary) {
        m_reported_missing_primary = true;
        log_error("AdsManager: no primary ad network; its ads are not requested");
    }
    return network;
}

platform::SecondaryAdNetwork* AdsManager::secondary() {
    auto* network = world().service<platform::SecondaryAdNetwork>();
    if (!network && !m_reported_missing_secondary) {
        m_reported_missing_secondary = true;
        log_error("AdsManager: no secondary ad network; its placements are not requested");
    }
    return network;
}

platform::AnalyticsService* AdsManager::analytics() { return world().service<platform::AnalyticsService>(); }

void AdsManager::debug(const char* line) const {
    if (IsDebuging) log_debug("{}", line);
}

void AdsManager::show_loading_panel(bool show) {
    if (SceneObject* panel = loadingAdPanel.get()) panel->set_active(show);
}

void AdsManager::read_settings() {
    const Settings* settings = world().service<Settings>();
    if (!settings) return;
    primaryBannerId = settings->string("ads.primary.banner_id");
    primaryMRECId = settings->string("ads.primary.mrec_id");
    primaryInterstitialId1 = settings->string("ads.primary.interstitial_id");
    primaryRewardedId = settings->string("ads.primary.rewarded_id");
    primaryAppOpenAdId = settings->string("ads.primary.app_open_id");
    secondaryGameId = settings->string("ads.secondary.game_id");
    secondaryInterstitialId = settings->string("ads.secondary.interstitial_id");
    secondaryRewardedId = settings->string("ads.secondary.rewarded_id");
    selectStore = static_cast<Stores>(settings->integer("links.select_store"));
}

// --- creation and start-up ---------------------------------------------------------------

void AdsManager::awake() {
    if (!become_instance(instance, *this)) return;
    m_is_instance = true;
    read_settings();
    world().application().set_keep_awake(true);
    // Bound to this object: the subscription ends with it, even when the network has already
    // been taken down (the app's host ends the services before the world).
    if (platform::PrimaryAdNetwork* network = primary())
        m_app_state_token = network->app_state_changed().subscribe(
            *this, [this](platform::AppState state) { OnAppStateChanged(state); });
}

void AdsManager::start() {
    if (!m_is_instance) return;
    appOpenAdOrientation = world().application().orientation();
    AnalyticsInitialize();
    if (_consentController && _consentController->CanRequestAd()) {
        log_debug("InitializeSDK-FROMAdsManager");
        InitializePrimaryAds();
        InitializeSecondaryAds();
    }
    InitializeAdsConsent();
    start_routine(ClearRewardAfterEveryFrame());
}

void AdsManager::on_destroy() {
    release_instance(instance, *this);
    // The ads end with their manager; no event of theirs fires afterwards.
    for (auto* view : {&bannerView, &bannerMREC})
        if (*view) (*view)->destroy();
    bannerView.reset();
    bannerMREC.reset();
    interstitial.reset();
    rewardedAd.reset();
    appOpenAd.reset();
    m_interstitial_on_screen.reset();
    m_rewarded_on_screen.reset();
    m_app_open_on_screen.reset();
}

Routine AdsManager::ClearRewardAfterEveryFrame() {
    for (;;) {
        co_await WaitForEndOfFrame{};
        if (userGrantedReward) userGrantedReward = false;
    }
}

void AdsManager::AnalyticsInitialize() {
    World* w = &world();
    ObjectId self = object().id();
    // The check may answer on another thread: it only sets the atomic flags and starts the
    // remote configuration, whose completions come back on the main thread.
    auto completed = [this, w, self](platform::DependencyStatus status) {
        SceneObject* o = w->get(self);
        if (!o || o->is_destroyed()) return;
        platform::AnalyticsService* service = analytics();
        if (status != platform::DependencyStatus::Available || !service) {
            log_error("Could not resolve all analytics dependencies: {}", platform::dependency_status_name(status));
        } else {
            app = service->default_app();
            service->crash_reporter().set_report_uncaught_exceptions_as_fatal(true);
            IsAnalyticsInitialized = true;
        }
        if (RemoteConfigManager* rc = remoteConfigManager.get()) rc->RemoteConfigInit();
    };
    platform::AnalyticsService* service = analytics();
    if (!service) {
        log_error("Could not resolve all analytics dependencies: no analytics service");
        if (RemoteConfigManager* rc = remoteConfigManager.get()) rc->RemoteConfigInit();
        return;
    }
    service->check_and_fix_dependencies(completed);
}

void AdsManager::InitializeAdsConsent() {
    GDPRScript* consent = _consentController.get();
    if (!consent) {
        log_error("AdsManager: no consent controller; no ad network is started");
        return;
    }
    World* w = &world();
    ObjectId self = object().id();
    consent->GatherConsent([this, w, self](const std::optional<std::string>& error) {
        SceneObject* o = w->get(self);
        if (o && !o->is_destroyed()) OnConsentGathered(error);
    });
}

void AdsManager::OnConsentGathered(const std::optional<std::string>& error) {
    if (error) {
        log_error("Failed to gather consent with error: {}", *error);
    } else {
        auto* consent = world().service<platform::ConsentService>();
        log_debug("Primary ad network consent status: {}",
                  consent ? platform::consent_status_name(consent->status()) : "Unknown");
    }
    if (_consentController && _consentController->CanRequestAd()) {
        log_debug("Primary ad network: ads may be requested; starting the ad networks");
        InitializePrimaryAds();
        InitializeSecondaryAds();
    }
}

void AdsManager::PrivacyOptions() {
    GDPRScript* consent = _consentController.get();
    if (!consent) {
        log_error("AdsManager: no consent controller; the privacy choice cannot be shown");
        return;
    }
    World* w = &world();
    ObjectId self = object().id();
    consent->ShowPrivacyOptionsForm([this, w, self](const std::optional<std::string>& error) {
        SceneObject* o = w->get(self);
        if (o && !o->is_destroyed()) OnPrivacyChoice(error);
    });
}

void AdsManager::OnPrivacyChoice(const std::optional<std::string>& error) {
    if (error) {
        log_warning("AdsManager: the privacy choice was not answered: {}", *error);
        return;
    }
    if (!_consentController || !_consentController->CanRequestAd()) {
        withdraw_ads();
        return;
    }
    bool was_withdrawn = std::exchange(consentWithdrawn, false);
    log_info("AdsManager: consent given from the privacy choice; ads may be requested");
    if (isPrimaryInitialized) {
        // Started before: the requests the withdrawal stopped start again.
        if (was_withdrawn) {
            invoke("RequestInterstitial", 0.2f);
            if (usingBannerAd) invoke("RequestBanner", 0.1f);
            if (usingMREC) invoke("RequestMREC", 10.0f);
        }
    } else {
        InitializePrimaryAds();
    }
    InitializeSecondaryAds();
    if (was_withdrawn) {
        LoadSecondaryInterstitial();
        if (usingRewardedAd) LoadSecondaryRewarded();
    }
}

void AdsManager::withdraw_ads() {
    consentWithdrawn = true;
    log_info("AdsManager: consent withdrawn; no more ads are requested or shown, and the banner goes");
    for (std::unique_ptr<BannerView>* view : {&bannerView, &bannerMREC})
        if (*view) {
            (*view)->destroy();
            view->reset();
        }
    isBannerLoaded = false;
    isMrecAllowedToRequestAd = true;
    // Loaded ads that are not on screen are dropped; one on screen is closed by the player.
    if (interstitial && !interstitial->is_showing()) interstitial.reset();
    isInterstitial1Loading = false;
}

void AdsManager::InitializePrimaryAds() {
    if (isPrimaryInitialized) return;
    platform::PrimaryAdNetwork* network = primary();
    if (!network) return;
    network->set_ios_app_pause_on_background(true);
    network->set_raise_ad_events_on_main_thread(true);
    log_info("Primary ad network raises its ad events on the main thread: {}",
             network->raise_ad_events_on_main_thread());
    network->initialize(
        [this](const platform::InitializationStatus& status) {
            for (const auto& [name, adapter] : status.adapters) {
                if (adapter.state != platform::AdapterState::Ready) {
                    log_error("Adapter: {} not ready.", name);
                } else {
                    log_debug("Adapter: {} is initialized.", name);
                    isPrimaryInitialized = true;
                }
            }
            if (!isPrimaryInitialized) return;
            invoke("RequestInterstitial", 0.2f);
            if (usingBannerAd) invoke("RequestBanner", 0.1f);
            if (usingMREC) invoke("RequestMREC", 10.0f);
        },
        this);
}

void AdsManager::InitializeSecondaryAds() {
    platform::SecondaryAdNetwork* network = secondary();
    if (!network || network->is_initialized()) return;
    network->initialize(secondaryGameId, false, this);
}

void AdsManager::OnSecondaryInitializationComplete() {
    LoadSecondaryInterstitial();
    if (usingRewardedAd) LoadSecondaryRewarded();
}

void AdsManager::OnSecondaryInitializationFailed(platform::SecondaryInitializationError, const std::string&) {}

void AdsManager::UpdatedRemoteKeys() {
    PrefStore& prefs = world().prefs();
    show_banner_ad = prefs.get_string("show_banner_ad") != "false";
    show_interstitial_ad = prefs.get_string("show_interstitial_ad") != "false";
    show_rewarded_ad = prefs.get_string("show_rewarded_ad") != "false";
    show_appopen_ad = prefs.get_string("show_appopen_ad") != "false";
    show_mrec_ad = prefs.get_string("show_mrec_ad") != "false";
    banner_ad_retry_delay = prefs.get_float("banner_ad_retry_delay");
    mrec_ad_retry_delay = prefs.get_float("mrec_ad_retry_delay");
    banner_ad_refresh_rate = prefs.get_float("banner_ad_refresh_rate");
    mrec_ad_refresh_rate = prefs.get_float("mrec_ad_refresh_rate");
    ++updatedRemoteKeysCount;
}

// --- analytics events ----------------------------------------------------------------------

void AdsManager::LogEventInGame(const std::string& Log1, const std::string& Log2, const std::string& Log3) {
    if (!IsAnalyticsInitialized) return;
    log_debug("{}{}{} (analytics event)", Log1, Log2, Log3);
    if (platform::AnalyticsService* service = analytics()) service->log_event(Log1, Log2, Log3);
}

void AdsManager::LogEventInGame(const std::string& Log1) {
    if (!IsAnalyticsInitialized) return;
    log_debug("{} (analytics event)", Log1);
    if (platform::AnalyticsService* service = analytics()) service->log_event(Log1);
}

void AdsManager::LogEvent(const std::string& logEvent) {
    if (!IsAnalyticsInitialized) return;
    platform::AnalyticsService* service = analytics();
    if (!service) return;
    service->log_event(logEvent);
    service->log_event("user_clicked_ad");
}

// --- links -----------------------------------------------------------------------------------

void AdsManager::RateUs() {
    Application& application = world().application();
    if (application.platform() != RuntimePlatform::Android) return;
    const Settings* settings = world().service<Settings>();
    std::string prefix = settings ? settings->string("links.store_page_prefix") : kDefaultStorePagePrefix;
    application.open_url(prefix + application.identifier());
}

void AdsManager::PrivacyPolicy() {
    world().application().open_url(link_from(world().service<Settings>(), "links.privacy_pages", selectStore));
}

void AdsManager::MoreGames() {
    world().application().open_url(link_from(world().service<Settings>(), "links.more_games_pages", selectStore));
}

// --- interstitials ---------------------------------------------------------------------------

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

Routine AdsManager::PermitAppOpenAdShow() {
    co_await WaitForSecondsRealtime{3};
    showAppOpenAd = true;
}

void AdsManager::LoadSecondaryInterstitial() {
    if (isSecondaryInterstitialLoading || consentWithdrawn || !show_interstitial_ad) return;
    platform::SecondaryAdNetwork* network = secondary();
    if (!network || !network->is_initialized()) return;
    isSecondaryInterstitialLoading = true;
    network->load(secondaryInterstitialId, this);
}

void AdsManager::LoadSecondaryRewarded() {
    if (isSecondaryRewardedLoading || consentWithdrawn || !show_rewarded_ad) return;
    platform::SecondaryAdNetwork* network = secondary();
    if (!network || !network->is_initialized()) return;
    isSecondaryRewardedLoading = true;
    network->load(secondaryRewardedId, this);
}

void AdsManager::OnSecondaryAdLoaded(const std::string& adUnitId) {
    if (adUnitId == secondaryInterstitialId) {
        isSecondaryInterstitialLoaded = true;
        isSecondaryInterstitialLoading = false;
    }
    if (adUnitId == secondaryRewardedId) {
        isSecondaryRewardedLoaded = true;
        isSecondaryRewardedLoading = false;
    }
}

void AdsManager::OnSecondaryAdFailedToLoad(const std::string& adUnitId, platform::SecondaryLoadError,
                                           const std::string&) {
    if (adUnitId == secondaryInterstitialId) {
        isSecondaryInterstitialLoaded = false;
        isSecondaryInterstitialLoading = false;
    }
    if (adUnitId == secondaryRewardedId) {
        isSecondaryRewardedLoaded = false;
        isSecondaryRewardedLoading = false;
    }
}

void AdsManager::OnSecondaryAdShowStart(const std::string&) {}

void AdsManager::OnSecondaryAdShowClick(const std::string& adUnitId) {
    if (adUnitId == secondaryInterstitialId) {
        debug("Secondary network interstitial clicked");
        LogEvent("interstitial_ad_clicked");
    }
    if (adUnitId == secondaryRewardedId) {
        debug("Secondary network rewarded ad clicked");
        LogEvent("rewarded_ad_clicked");
    }
}

void AdsManager::OnSecondaryAdShowComplete(const std::string& adUnitId,
                                           platform::ShowCompletionState showCompletionState) {
    if (adUnitId == secondaryInterstitialId) {
        isSecondaryInterstitialLoaded = false;
        LoadSecondaryInterstitial();
    } else if (adUnitId == secondaryRewardedId && showCompletionState == platform::ShowCompletionState::Completed) {
        isSecondaryRewardedLoaded = false;
        grant_reward();
        LoadSecondaryRewarded();
    }
    show_loading_panel(false);
    start_routine(PermitAppOpenAdShow());
}

void AdsManager::OnSecondaryAdShowFailure(const std::string&, platform::SecondaryShowError, const std::string&) {
    show_loading_panel(false);
    start_routine(PermitAppOpenAdShow());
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

// --- app-open --------------------------------------------------------------------------------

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

// --- banner and MREC -------------------------------------------------------------------------

void AdsManager::RequestBanner() {
    debug("Banner Ad Load Request Enter");
    if (!isPrimaryInitialized || consentWithdrawn || !show_banner_ad) return;
    platform::PrimaryAdNetwork* network = primary();
    if (!network) return;
    if (bannerView) {
        bannerView->destroy();
        bannerView.reset();
    }
    debug("Banner Ad Load Request");
    platform::AdSize size = isUsingAdaptiveBanner
                                ? network->current_orientation_anchored_adaptive_banner_size(platform::AdSize::kFullWidth)
                                : platform::AdSize::banner();
    bannerView = std::make_unique<BannerView>(*network, primaryBannerId, size, selectBannerPosition);
    if (selectBannerPosition == platform::AdPosition::Top) isBannerTop = true;
    else if (selectBannerPosition == platform::AdPosition::Bottom) isBannerTop = false;
    BannerView& view = *bannerView;
    view.load_ad(platform::AdRequest{});
    view.on_loaded().subscribe([this] {
        isBannerLoaded = true;
        debug("Banner Ad loaded");
        if (bannerView) bannerView->show();
        if (!isBannerShowing) HideBanner();
    });
    view.on_load_failed().subscribe([this](const AdError&) {
        debug("Banner Ad Failed To loaded");
        if (bannerView) {
            bannerView->destroy();
            bannerView.reset();
        }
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
    isBannerShowing = true;
}

void AdsManager::HideBanner() {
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
    if (bannerMREC) {
        bannerMREC->destroy();
        bannerMREC.reset();
    }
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
            if (!isMRECShowing) bannerMREC->hide();
        }
    });
    view.on_load_failed().subscribe([this](const AdError&) {
        if (bannerMREC) {
            bannerMREC->destroy();
            bannerMREC.reset();
        }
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
    isMRECShowing = true;
    if (bannerMREC) bannerMREC->show();
}

void AdsManager::HideMREC() {
    isMRECShowing = false;
    if (bannerMREC) bannerMREC->hide();
}

// --- rewarded --------------------------------------------------------------------------------

void AdsManager::FetchAndCheckRewardedAd(const std::string& rewardID) {
    if (isPrimaryInitialized && !consentWithdrawn && show_rewarded_ad) {
        debug("Rewarded Ad Request Call");
        sName = rewardID;
        RequestRewardedAd();
        return;
    }
    debug("ShowRewarded Ad Not Available");
    show_loading_panel(false);
    start_routine(HideNoAdPanel());
    start_routine(PermitAppOpenAdShow());
}

void AdsManager::RequestRewardedAd() {
    debug("Rewarded Ad Load Request-Enter");
    if (!isPrimaryInitialized || consentWithdrawn || !show_rewarded_ad || Only_One_Rewarded_Ad_Req_Allow) return;
    platform::PrimaryAdNetwork* network = primary();
    if (!network) return;
    Only_One_Rewarded_Ad_Req_Allow = true;
    debug("Rewarded Ad Load Request");
    start_routine(ShowRewardedAd());
    RewardedAd::load(
        *network, primaryRewardedId, platform::AdRequest{},
        [this](std::unique_ptr<RewardedAd> ad, std::optional<AdError> error) {
            Only_One_Rewarded_Ad_Req_Allow = false;
            if (!ad || error) {
                debug("Rewarded Ad Failed To Load");
                return;
            }
            log_info("REWARDED AD LOADED");
            RewardedAd* held = ad.get();
            hold(rewardedAd, m_rewarded_on_screen, std::move(ad));
            held->on_clicked().subscribe([this] {
                debug("Rewarded Ad Clicked");
                LogEvent("rewarded_ad_clicked");
            });
            held->on_full_screen_content_closed().subscribe([this, held] {
                debug("Rewarded Ad Closed");
                end_ad(rewardedAd, m_rewarded_on_screen, held);
                show_loading_panel(false);
                start_routine(PermitAppOpenAdShow());
            });
            held->on_full_screen_content_failed().subscribe([this, held](const AdError&) {
                end_ad(rewardedAd, m_rewarded_on_screen, held);
                show_loading_panel(false);
                start_routine(HideNoAdPanel());
                start_routine(PermitAppOpenAdShow());
                debug("Rewarded Ad Failed To Show");
            });
            debug("Rewarded Ad Loaded");
        },
        this);
}

Routine AdsManager::ShowRewardedAd() {
    show_loading_panel(true);
    // Always the whole wait, even when the ad has loaded sooner.
    co_await WaitForSecondsRealtime{7.5f};
    platform::SecondaryAdNetwork* network = world().service<platform::SecondaryAdNetwork>();
    if (!consentWithdrawn && rewardedAd && rewardedAd->can_show_ad()) {
        showAppOpenAd = false;
        rewardedAd->show([this](const platform::Reward&) { grant_reward(); });
        debug("ShowRewarded Ad");
    } else if (!consentWithdrawn && isSecondaryRewardedLoaded && network) {
        showAppOpenAd = false;
        network->show(secondaryRewardedId, this);
    } else {
        debug("ShowRewarded Ad Not Available");
        show_loading_panel(false);
        LoadSecondaryRewarded();
        start_routine(HideNoAdPanel());
        start_routine(PermitAppOpenAdShow());
    }
}

void AdsManager::grant_reward() {
    userGrantedReward = true;
    ++rewardsEarned;
}

Routine AdsManager::HideNoAdPanel() {
    if (SceneObject* panel = noAdAvailablePanel.get()) panel->set_active(true);
    co_await WaitForSecondsRealtime{1.5f};
    if (SceneObject* panel = noAdAvailablePanel.get()) panel->set_active(false);
}

// --- the scene file's table --------------------------------------------------------------------

void AdsManager::reflect(scene::Reflector<AdsManager>& r) {
    using platform::AdPosition;
    const std::initializer_list<std::pair<const char*, AdPosition>> positions = {
        {"Top", AdPosition::Top},           {"Bottom", AdPosition::Bottom},         {"TopLeft", AdPosition::TopLeft},
        {"TopRight", AdPosition::TopRight}, {"BottomLeft", AdPosition::BottomLeft}, {"BottomRight", AdPosition::BottomRight},
        {"Center", AdPosition::Center}};
    r.field("primaryBannerId", &AdsManager::primaryBannerId);
    r.field("primaryMRECId", &AdsManager::primaryMRECId);
    r.field("primaryInterstitialId1", &AdsManager::primaryInterstitialId1);
    r.field("primaryRewardedId", &AdsManager::primaryRewardedId);
    r.field("primaryAppOpenAdId", &AdsManager::primaryAppOpenAdId);
    r.field("secondaryGameId", &AdsManager::secondaryGameId);
    r.field("secondaryInterstitialId", &AdsManager::secondaryInterstitialId);
    r.field("secondaryRewardedId", &AdsManager::secondaryRewardedId);
    r.field("selectStore", &AdsManager::selectStore,
            {{"Account0", Stores::Account0}, {"Account1", Stores::Account1}, {"Account2", Stores::Account2},
             {"Account3", Stores::Account3}, {"Account4", Stores::Account4}, {"Account5", Stores::Account5},
             {"Account6", Stores::Account6}, {"Account7", Stores::Account7}, {"Account8", Stores::Account8},
             {"Account9", Stores::Account9}, {"Account10", Stores::Account10}});
    r.field("usingBannerAd", &AdsManager::usingBannerAd);
    r.field("usingMREC", &AdsManager::usingMREC);
    r.field("usingRewardedAd", &AdsManager::usingRewardedAd);
    r.field("isUsingAdaptiveBanner", &AdsManager::isUsingAdaptiveBanner);
    r.field("selectBannerPosition", &AdsManager::selectBannerPosition, positions);
    r.field("MRECBannerPosition", &AdsManager::MRECBannerPosition, positions);
    r.field("loadingAdPanel", &AdsManager::loadingAdPanel);
    r.field("noAdAvailablePanel", &AdsManager::noAdAvailablePanel);
    r.field("IsDebuging", &AdsManager::IsDebuging);
    r.field("_consentController", &AdsManager::_consentController);
    r.field("remoteConfigManager", &AdsManager::remoteConfigManager);
    r.field("show_banner_ad", &AdsManager::show_banner_ad);
    r.field("show_interstitial_ad", &AdsManager::show_interstitial_ad);
    r.field("show_rewarded_ad", &AdsManager::show_rewarded_ad);
    r.field("show_appopen_ad", &AdsManager::show_appopen_ad);
    r.field("show_mrec_ad", &AdsManager::show_mrec_ad);
    r.field("banner_ad_retry_delay", &AdsManager::banner_ad_retry_delay);
    r.field("banner_ad_refresh_rate", &AdsManager::banner_ad_refresh_rate);
    r.field("mrec_ad_retry_delay", &AdsManager::mrec_ad_retry_delay);
    r.field("mrec_ad_refresh_rate", &AdsManager::mrec_ad_refresh_rate);
    r.op("AnalyticsInitialize", &AdsManager::AnalyticsInitialize);
    r.op("InitializePrimaryAds", &AdsManager::InitializePrimaryAds);
    r.op("InitializeSecondaryAds", &AdsManager::InitializeSecondaryAds);
    r.op("UpdatedRemoteKeys", &AdsManager::UpdatedRemoteKeys);
    r.op("AfterAttemptInterstitial", &AdsManager::AfterAttemptInterstitial);
    r.op("RateUs", &AdsManager::RateUs);
    // Analytics events from widgets: "arg" is the event's name, or [name, parameter, value].
    r.op("LogEvent", &AdsManager::LogEvent);
    r.texts_op("LogEventInGame", {1, 3}, [](AdsManager& a, const std::vector<std::string>& t) {
        if (t.size() == 3) a.LogEventInGame(t[0], t[1], t[2]);
        else a.LogEventInGame(t[0]);
    });
    r.op("PrivacyPolicy", &AdsManager::PrivacyPolicy);
    r.op("MoreGames", &AdsManager::MoreGames);
    r.op("PrivacyOptions", &AdsManager::PrivacyOptions);
    r.op("RequestInterstitial", &AdsManager::RequestInterstitial);
    r.op("ShowInterstitial", &AdsManager::ShowInterstitial);
    r.op("ShowAppOpenAd", &AdsManager::ShowAppOpenAd);
    r.op("RequestAppOpenAd", &AdsManager::RequestAppOpenAd);
    r.op("RequestBanner", &AdsManager::RequestBanner);
    r.op("ShowBanner", &AdsManager::ShowBanner);
    r.op("HideBanner", &AdsManager::HideBanner);
    r.op("RequestMREC", &AdsManager::RequestMREC);
    r.op("ShowMREC", &AdsManager::ShowMREC);
    r.op("HideMREC", &AdsManager::HideMREC);
    r.op("RequestRewardedAd", &AdsManager::RequestRewardedAd);
}

}  // namespace lacq::game
