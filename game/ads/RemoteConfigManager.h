#pragma once
// Connects the game to the remote configuration service: registers the defaults of
// the nineteen ad-tuning keys, fetches once per launch, activates, listens for updates, and
// after every activation copies all the platform's values into the preference store (the
// remote cache) and tells AdsManager, which reads only that cache.
//
// Idle until AdsManager calls RemoteConfigInit once per launch, possibly on a worker thread:
// those steps only call the service and log. Every completion that copies values arrives on
// the main thread, and is dropped if this object is gone by then. The service is the world's
// platform::RemoteConfig; without one, the first call logs it and nothing else happens.
// Destroying the object ends the update subscription.

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"
#include "platform/remote_config/remote_config.h"

namespace lacq::game {

class RemoteConfigManager : public Behaviour {
public:
    static void reflect(scene::Reflector<RemoteConfigManager>& r);

    // Key text to boxed value, in the order the defaults are added; filled once by DefaultValues.
    std::vector<std::pair<std::string, platform::ConfigDefault>> defaultValues;

    void on_destroy() override;

    void RemoteConfigInit();
    void DefaultValues();
    platform::Task FetchDataAsync();
    void FetchComplete(const platform::Task& fetchTask);
    void SaveKeysInPref(platform::RemoteConfig& remoteConfig);
    void ConfigUpdateListenerEventHandler(platform::RemoteConfig& sender, const platform::ConfigUpdateEventArgs& args);

private:
    platform::RemoteConfig* remote_config();

    // Set on the thread RemoteConfigInit runs on, ended on the main thread.
    std::mutex m_subscription_mutex;
    platform::RemoteConfig::Subscription m_subscription;
    std::atomic<bool> m_reported_missing{false};
};

}  // namespace lacq::game
