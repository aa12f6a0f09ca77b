// AdsManager's start-up and what every format shares: the services it finds, the consent that
// starts and stops the networks, the remote cache's switches, analytics events, links and the
// scene file's table. Each format has a file of its own: AdsManager_interstitial.cpp,
// AdsManager_rewarded.cpp, AdsManager_appopen.cpp and AdsManager_banner.cpp (banner and MREC);
// the secondary network's placements and answers are in AdsManager_secondary.cpp.

#include "game/ads/AdsManager.h"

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

using platform::BannerView;

namespace {

constexpr const char* kDefaultStorePagePrefix = "https://play.google.com/store/apps/details?id=";

// Looks up a store's link in a settings array, with the store's number as the index. The number
// may come unchecked from the settings file, so it is tested here against both 0 to 10 and the
// array's length: store 3 with an array of three entries (0 to 2) gives an empty string, as do a
// missing table and an entry that is not text.
std::string link_from(const Settings* settings, const char* table, Stores store) {
    int index = static_cast<int>(store);
    if (!settings || index < 0 || index > 10) return {};
    const nlohmann::json& links = settings->json(table);
    if (!links.is_array() || index >= static_cast<int>(links.size()) || !links[index].is_string()) return {};
    return links[index].get<std::string>();
}

}  // namespace

// Claimed in awake through become_instance and given up in on_destroy.
AdsManager* AdsManager::instance = nullptr;

AdsManager::AdsManager() = default;

AdsManager::~AdsManager() = default;

// Looks the service up at each call instead of keeping a pointer, so callers must handle null. Its
// absence is logged at the first call that finds it missing and then kept quiet, since requests
// may ask again and again.
platform::PrimaryAdNetwork* AdsManager::primary() {
    auto* network = world().service<platform::PrimaryAdNetwork>();
    if (!network && !m_reported_missing_primary) {
        m_reported_missing_primary = true;
        log_error("AdsManager: no primary ad network; its ads are not requested");
    }
    return network;
}

// Works like primary(), with a flag of its own so that each missing network gets its own log line.
platform::SecondaryAdNetwork* AdsManager::secondary() {
    auto* network = world().service<platform::SecondaryAdNetwork>();
    if (!network && !m_reported_missing_secondary) {
        m_reported_missing_secondary = true;
        log_error("AdsManager: no secondary ad network; its placements are not requested");
    }
    return network;
}

// Logs nothing when the service is missing; AnalyticsInitialize reports that itself, and the event
// methods just skip the event.
platform::AnalyticsService* AdsManager::analytics() { return world().service<platform::AnalyticsService>(); }

void AdsManager::debug(const char* line) const {
    if (IsDebuging) log_debug("{}", line);
}

void AdsManager::show_loading_panel(bool show) {
    if (SceneObject* panel = loadingAdPanel.get()) panel->set_active(show);
}

// Replaces the ad ids and the store with those from the settings. Without a Settings service the
// fields keep the values they had. The store is cast from a plain integer with no range check
// here; link_from does that check before it uses the number.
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
    // A second manager stops here with m_is_instance still false, which makes start return early
    // too, so it neither subscribes to the network nor starts anything.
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
    // When the controller already allows ads, the networks are started without waiting for the
    // consent gathering below, which runs in either case and comes back through OnConsentGathered.
    if (_consentController && _consentController->CanRequestAd()) {
        log_debug("InitializeSDK-FROMAdsManager");
        InitializePrimaryAds();
        InitializeSecondaryAds();
    }
    InitializeAdsConsent();
    start_routine(ClearRewardAfterEveryFrame());
}

void AdsManager::on_destroy() {
    // Gives up the instance pointer before the ads are taken down.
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

// Clears userGrantedReward at the end of each frame, so a reward granted during a frame can be
// read for the rest of that frame and does not carry over into later ones.
Routine AdsManager::ClearRewardAfterEveryFrame() {
    for (;;) {
        co_await WaitForEndOfFrame{};
        if (userGrantedReward) userGrantedReward = false;
    }
}

// Checks the analytics dependencies and then starts the remote configuration. That second step
// does not depend on the first: it follows a successful check, a failed one and a missing service
// alike, so the ad switches can be fetched without analytics.
void AdsManager::AnalyticsInitialize() {
    World* w = &world();
    // The callback carries the object's id and looks it up before it touches any member through
    // `this`, so an answer that comes after the object was destroyed does nothing. The consent
    // callbacks further down follow the same pattern.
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
            // Raised last, after the app and the crash reporter are set, because the event methods
            // take this flag as permission to send.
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
    // The answer may come long after this call, so the object is looked up again before
    // OnConsentGathered runs.
    consent->GatherConsent([this, w, self](const std::optional<std::string>& error) {
        SceneObject* o = w->get(self);
        if (o && !o->is_destroyed()) OnConsentGathered(error);
    });
}

// An error is only logged. Whether the networks start depends on CanRequestAd alone, so a failed
// gathering still leads to ads when the controller allows them, and a successful one does not when
// it refuses.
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

// Shows the form through which the player can change an earlier consent; the answer goes to
// OnPrivacyChoice.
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

// Has three outcomes. An error leaves the ads as they were, a refusal stops them through
// withdraw_ads, and a consent starts the networks or resumes what a withdrawal stopped.
void AdsManager::OnPrivacyChoice(const std::optional<std::string>& error) {
    if (error) {
        log_warning("AdsManager: the privacy choice was not answered: {}", *error);
        return;
    }
    if (!_consentController || !_consentController->CanRequestAd()) {
        withdraw_ads();
        return;
    }
    // Clears the flag and keeps its old value, which decides below whether requests have to be
    // started again. A player who confirms a consent that was in force causes no second round of
    // requests.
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
        // The first start needs no requests here, because the callback in InitializePrimaryAds
        // queues the same ones once an adapter is ready.
        InitializePrimaryAds();
    }
    // Called whether or not the secondary network was started before; the explicit loads that
    // follow are only for coming back from a withdrawal.
    InitializeSecondaryAds();
    if (was_withdrawn) {
        LoadSecondaryInterstitial();
        if (usingRewardedAd) LoadSecondaryRewarded();
    }
}

// Stops advertising after a refusal. The networks themselves stay initialised, and
// isPrimaryInitialized is left alone, which is how OnPrivacyChoice later knows to resume requests
// instead of starting the network again.
void AdsManager::withdraw_ads() {
    consentWithdrawn = true;
    log_info("AdsManager: consent withdrawn; no more ads are requested or shown, and the banner goes");
    for (std::unique_ptr<BannerView>* view : {&bannerView, &bannerMREC})
        if (*view) {
            (*view)->destroy();
            view->reset();
        }
    // Both views are gone by now, so the flags go back to their state without a view; otherwise a
    // later consent would find a banner still marked as loaded.
    isBannerLoaded = false;
    isMrecAllowedToRequestAd = true;
    // Loaded ads that are not on screen are dropped; one on screen is closed by the player.
    if (interstitial && !interstitial->is_showing()) interstitial.reset();
    // A load that was under way no longer counts as one, so it does not stand in the way of a
    // request after a new consent.
    isInterstitial1Loading = false;
}

// Does nothing once the network has started. The flag behind this check is set in the callback and
// not here, so a start in which no adapter became ready can be tried again by a later call.
void AdsManager::InitializePrimaryAds() {
    if (isPrimaryInitialized) return;
    platform::PrimaryAdNetwork* network = primary();
    if (!network) return;
    network->set_ios_app_pause_on_background(true);
    // Both options are set before initialize, so that they hold from the network's first events
    // on.
    network->set_raise_ad_events_on_main_thread(true);
    log_info("Primary ad network raises its ad events on the main thread: {}",
             network->raise_ad_events_on_main_thread());
    network->initialize(
        [this](const platform::InitializationStatus& status) {
            // One ready adapter is enough. With two adapters of which one is not ready, that one
            // is logged as an error, the flag is still set and the requests go out. With none
            // ready, or an empty list, the callback returns without requesting anything.
            for (const auto& [name, adapter] : status.adapters) {
                if (adapter.state != platform::AdapterState::Ready) {
                    log_error("Adapter: {} not ready.", name);
                } else {
                    log_debug("Adapter: {} is initialized.", name);
                    isPrimaryInitialized = true;
                }
            }
            if (!isPrimaryInitialized) return;
            // The delays spread the requests out: the banner goes first at 0.1, the interstitial
            // at 0.2 and the MREC well after them at 10. OnPrivacyChoice uses the same delays when
            // it resumes.
            invoke("RequestInterstitial", 0.2f);
            if (usingBannerAd) invoke("RequestBanner", 0.1f);
            if (usingMREC) invoke("RequestMREC", 10.0f);
        },
        this);
}

// Copies the stored remote values into the fields. A switch is off only when its stored text is
// exactly "false"; "False" or "0" leaves it on. The delays and refresh rates are taken as stored,
// with no lower limit applied here.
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
    // Counts the calls, not the changes: it goes up even when the values read are the same as
    // before.
    ++updatedRemoteKeysCount;
}

// --- analytics events ----------------------------------------------------------------------

void AdsManager::LogEventInGame(const std::string& Log1, const std::string& Log2, const std::string& Log3) {
    // Events logged before analytics is ready are dropped, not queued for later.
    if (!IsAnalyticsInitialized) return;
    log_debug("{}{}{} (analytics event)", Log1, Log2, Log3);
    // The flag tells only that analytics came up once, so the service is looked up again and may
    // be missing by now.
    if (platform::AnalyticsService* service = analytics()) service->log_event(Log1, Log2, Log3);
}

void AdsManager::LogEventInGame(const std::string& Log1) {
    if (!IsAnalyticsInitialized) return;
    log_debug("{} (analytics event)", Log1);
    if (platform::AnalyticsService* service = analytics()) service->log_event(Log1);
}

// Sends two events, the given one and then the fixed "user_clicked_ad". An event that has nothing
// to do with an ad click belongs in LogEventInGame, which sends just the one.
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
    // The built-in prefix is used only when there is no Settings service; with one, its value is
    // taken as it stands.
    std::string prefix = settings ? settings->string("links.store_page_prefix") : kDefaultStorePagePrefix;
    application.open_url(prefix + application.identifier());
}

void AdsManager::PrivacyPolicy() {
    // selectStore picks the entry, so each store account can have a page of its own; MoreGames
    // does the same with another table.
    world().application().open_url(link_from(world().service<Settings>(), "links.privacy_pages", selectStore));
}

void AdsManager::MoreGames() {
    world().application().open_url(link_from(world().service<Settings>(), "links.more_games_pages", selectStore));
}

// --- the scene file's table --------------------------------------------------------------------

void AdsManager::reflect(scene::Reflector<AdsManager>& r) {
    using platform::AdPosition;
    // One table of names for both position fields, so the banner and the MREC accept the same
    // words.
    const std::initializer_list<std::pair<const char*, AdPosition>> positions = {
        {"Top", AdPosition::Top},           {"Bottom", AdPosition::Bottom},         {"TopLeft", AdPosition::TopLeft},
        {"TopRight", AdPosition::TopRight}, {"BottomLeft", AdPosition::BottomLeft}, {"BottomRight", AdPosition::BottomRight},
        {"Center", AdPosition::Center}};
    // The strings are the names the scene file uses, while the pointers tie them to members. A
    // member can be renamed freely in C++ as long as its string stays, but a changed string no
    // longer matches existing scene files.
    r.field("primaryBannerId", &AdsManager::primaryBannerId);
    r.field("primaryMRECId", &AdsManager::primaryMRECId);
    r.field("primaryInterstitialId1", &AdsManager::primaryInterstitialId1);
    r.field("primaryRewardedId", &AdsManager::primaryRewardedId);
    r.field("primaryAppOpenAdId", &AdsManager::primaryAppOpenAdId);
    r.field("secondaryGameId", &AdsManager::secondaryGameId);
    r.field("secondaryInterstitialId", &AdsManager::secondaryInterstitialId);
    r.field("secondaryRewardedId", &AdsManager::secondaryRewardedId);
    // The scene file gives the store by name, whereas the setting read by read_settings gives it
    // as a number and replaces this value when a Settings service is present.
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
    // These switches and the delays after them are starting values; UpdatedRemoteKeys overwrites
    // them all with the stored remote ones.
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
    // The method has two overloads under one name, so a lambda chooses between them by the number
    // of texts. Only one or three are accepted, which is why t[0] can be read without a check.
    r.texts_op("LogEventInGame", {1, 3}, [](AdsManager& a, const std::vector<std::string>& t) {
        if (t.size() == 3) a.LogEventInGame(t[0], t[1], t[2]);
        else a.LogEventInGame(t[0]);
    });
    r.op("PrivacyPolicy", &AdsManager::PrivacyPolicy);
    r.op("MoreGames", &AdsManager::MoreGames);
    r.op("PrivacyOptions", &AdsManager::PrivacyOptions);
    // RequestInterstitial, RequestBanner and RequestMREC are also the names passed to invoke
    // above, so the strings here and there must stay the same.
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
