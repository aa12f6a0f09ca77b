/*
 * Brings remote settings into the preference store and tells AdsManager when they have been
 * copied. RemoteConfigInit registers the defaults, starts a fetch and subscribes to updates,
 * without waiting for the first two to finish. The defaults' completion, a successful fetch and an
 * update each lead to SaveKeysInPref, the last two by way of an activation. The subscription is
 * the state shared between threads, so a mutex guards it.
 */
#include "game/ads/RemoteConfigManager.h"

#include <chrono>
#include <ctime>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/AdsManager.h"
#include "engine/scene/reflect.h"

namespace lacq::game {
namespace {

using platform::ConfigDefault;

// The remote keys and their defaults, in the order they are added.
struct RemoteDefault {
    // The bare name, without a platform prefix; DefaultValues adds "ios_" for iPhone. The lists
    // below repeat these names for copying.
    const char* key;
    ConfigDefault value;
};

const std::vector<RemoteDefault>& remote_defaults() {
    static const std::vector<RemoteDefault> table = {
        {"appopen_splash_delay_count", int32_t{2}},
        {"interstitial_after_attempt", int32_t{0}},
        {"rewarded_ad_retry_delay", int32_t{20}},
        {"mrec_ad_retry_delay", int32_t{20}},
        {"appopenad_retry_delay", int32_t{20}},
        {"interstitial_ad_retry_delay", int32_t{20}},
        {"banner_ad_retry_delay", int32_t{20}},
        {"banner_ad_refresh_rate", int32_t{5}},
        {"interstitial_ad_refresh_rate", int32_t{5}},
        {"rewarded_ad_refresh_rate", int32_t{5}},
        {"mrec_ad_refresh_rate", int32_t{5}},
        {"appopenad_refresh_rate", int32_t{5}},
        {"show_interstitial_ad", true},
        {"show_banner_ad", true},
        {"show_rewarded_ad", true},
        {"show_appopen_ad", true},
        {"show_mrec_ad", false},
        {"cross_promo_game_id", std::string("NAN")},
        {"cross_promo_game_image", std::string("NAN")},
    };
    return table;
}

// The order SaveKeysInPref copies in.
constexpr const char* kShowFlags[] = {"show_banner_ad", "show_appopen_ad", "show_mrec_ad", "show_interstitial_ad",
                                      "show_rewarded_ad"};
// Together the three lists cover the table: 5 flags, 12 numbers and 2 texts make 19 keys. A key
// added to the table but to none of the lists would get a default and never reach the preference
// store.
constexpr const char* kNumbers[] = {
    "interstitial_after_attempt",
    "banner_ad_retry_delay",
    "interstitial_ad_retry_delay",
    "rewarded_ad_retry_delay",
    "mrec_ad_retry_delay",
    "appopenad_retry_delay",
    "banner_ad_refresh_rate",
    "interstitial_ad_refresh_rate",
    "rewarded_ad_refresh_rate",
    "mrec_ad_refresh_rate",
    "appopenad_refresh_rate",
    "appopen_splash_delay_count",
};
constexpr const char* kCrossPromotion[] = {"cross_promo_game_id", "cross_promo_game_image"};

std::string fetch_time_text(std::chrono::system_clock::time_point t) {
    // Converted to UTC and not to local time, which is what the suffix in the text promises.
    std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    return fmt::format("{:%Y-%m-%d %H:%M:%S} UTC", fmt::gmtime(seconds));
}

}  // namespace

platform::RemoteConfig* RemoteConfigManager::remote_config() {
    platform::RemoteConfig* service = world().service<platform::RemoteConfig>();
    // The exchange sets the flag and returns its old value in one step, so the missing service is
    // logged once even when two threads find it missing together.
    if (!service && !m_reported_missing.exchange(true))
        log_error("RemoteConfigManager: no remote configuration service; the remote cache is not copied");
    return service;
}

void RemoteConfigManager::on_destroy() {
    // The service may already be gone when the world is torn down; the subscription knows.
    std::lock_guard lock(m_subscription_mutex);
    // Resetting ends the subscription, whose callback holds a bare `this`. The lock keeps this
    // apart from RemoteConfigInit storing it on another thread.
    m_subscription.reset();
}

void RemoteConfigManager::RemoteConfigInit() {
    platform::RemoteConfig* service = remote_config();
    if (!service) return;
    // The defaults are handed over before the fetch is started, and neither result is awaited
    // here.
    DefaultValues();
    FetchDataAsync();
    auto subscription = service->add_update_listener(
        object().id(), [this](platform::RemoteConfig& sender, const platform::ConfigUpdateEventArgs& args) {
            ConfigUpdateListenerEventHandler(sender, args);
        });
    // Taken only for the move into the member, so the mutex is not held during the call into the
    // service.
    std::lock_guard lock(m_subscription_mutex);
    m_subscription = std::move(subscription);
}

void RemoteConfigManager::DefaultValues() {
    platform::RemoteConfig* service = remote_config();
    if (!service) return;
    RuntimePlatform platform = world().application().platform();
    if (platform == RuntimePlatform::IPhone) {
        log_debug("IOS-Enter");
        // The key "show_banner_ad" is registered here as "ios_show_banner_ad". Entries are
        // appended, so the list holds each key once only as long as this method runs once.
        for (const RemoteDefault& d : remote_defaults()) defaultValues.emplace_back(std::string("ios_") + d.key, d.value);
    } else if (platform == RuntimePlatform::Android) {
        log_debug("Android-Enter");
        for (const RemoteDefault& d : remote_defaults()) defaultValues.emplace_back(d.key, d.value);
    }
    // On a platform other than these two the list goes out empty, but the completion still runs
    // SaveKeysInPref, which then only notifies AdsManager.
    service->set_defaults_async(defaultValues, object().id(), [this](const platform::Task&) {
        log_debug("LoadDefaultValues");
        // The service is looked up afresh, as it may have stopped since the defaults were sent.
        if (platform::RemoteConfig* rc = remote_config()) SaveKeysInPref(*rc);
    });
}

platform::Task RemoteConfigManager::FetchDataAsync() {
    platform::RemoteConfig* service = remote_config();
    // Without a service the caller gets a default-made task, and FetchComplete is not scheduled.
    if (!service) return platform::Task();
    log_info("Fetching data...");
    // A cache age of zero: every fetch goes to the server and never takes an earlier one.
    return service->fetch_async(std::chrono::seconds(0), object().id(),
                                [this](const platform::Task& task) { FetchComplete(task); });
}

void RemoteConfigManager::FetchComplete(const platform::Task& fetchTask) {
    if (!fetchTask.is_completed()) {
        log_debug("Retrieval hasn't finished.");
        return;
    }
    platform::RemoteConfig* service = remote_config();
    if (!service) return;
    // Taken before the activation and captured by value, so the time logged afterwards belongs to
    // this fetch.
    platform::ConfigInfo info = service->info();
    if (info.last_fetch_status == platform::LastFetchStatus::Success) {
        // Fetched values can be read only once activated, so the copy waits for the completion.
        // Its bool is not looked at: the copy is made whatever it says.
        service->activate_async(object().id(), [this, service, info](const platform::Task&, bool) {
            SaveKeysInPref(*service);
            log_info("Remote data loaded and ready for use. Last fetch time {}.", fetch_time_text(info.fetch_time));
        });
        return;
    }
    // Nothing is copied after a failed fetch; the preference store keeps what it had.
    log_debug("{} was unsuccessful\n{}: {}", "FetchComplete", "LastFetchStatus",
              platform::last_fetch_status_name(info.last_fetch_status));
}

void RemoteConfigManager::ConfigUpdateListenerEventHandler(platform::RemoteConfig& sender,
                                                           const platform::ConfigUpdateEventArgs& args) {
    // An update that reports an error is not activated, so the stored values stay as they are.
    if (args.error != platform::RemoteConfigError::None) {
        log_info("Error occurred while listening: {}", platform::remote_config_error_name(args.error));
        return;
    }
    log_info("Updated keys: {}", fmt::join(args.updated_keys, ", "));
    platform::RemoteConfig* service = &sender;
    sender.activate_async(object().id(), [this, service](const platform::Task&, bool) { SaveKeysInPref(*service); });
}

void RemoteConfigManager::SaveKeysInPref(platform::RemoteConfig& remoteConfig) {
    RuntimePlatform platform = world().application().platform();
    if (platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhone) {
        if (platform == RuntimePlatform::Android) log_debug("Android-Enter-Save");
        // The prefix is used only for reading. On iPhone the value of "ios_show_mrec_ad" is stored
        // under "show_mrec_ad", so readers of the store use one name on both platforms.
        const std::string prefix = platform == RuntimePlatform::IPhone ? "ios_" : "";
        PrefStore& prefs = world().prefs();
        // Flags are stored as text and the numbers below as floats, a delay of 20 becoming 20.0;
        // code reading the store has to ask for the same type.
        for (const char* key : kShowFlags) prefs.set_string(key, remoteConfig.get_string(prefix + key));
        for (const char* key : kNumbers) prefs.set_float(key, static_cast<float>(remoteConfig.get_double(prefix + key)));
        for (const char* key : kCrossPromotion) prefs.set_string(key, remoteConfig.get_string(prefix + key));
    }
    // Told only after the copying, because the manager reads the store and would otherwise work
    // with the old values. This part runs on every platform.
    AdsManager* ads = AdsManager::instance;
    if (ads && !ads->object().is_destroyed()) {
        ads->AfterAttemptInterstitial();
        ads->UpdatedRemoteKeys();
    }
}

void RemoteConfigManager::reflect(scene::Reflector<RemoteConfigManager>& r) {
    r.op("RemoteConfigInit", &RemoteConfigManager::RemoteConfigInit);
    r.op("DefaultValues", &RemoteConfigManager::DefaultValues);
}

}  // namespace lacq::game
