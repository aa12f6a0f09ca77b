#pragma once
// The persistent ad orchestrator. So far only what the remote configuration needs
// of it: the singleton, the remote-tuned values with their built-in initial values, and
// UpdatedRemoteKeys, which re-reads them from the remote cache in the preference store after
// every copy RemoteConfigManager makes. The ad formats, consent and the networks come with
// the ad orchestration (the next issue).
//
// One live instance for the whole process; copies in scenes loaded later destroy themselves
// when created.

#include "engine/core/component.h"
#include "engine/scene/reflect_fwd.h"

namespace lacq::game {

class AdsManager : public Behaviour {
public:
    static void reflect(scene::Reflector<AdsManager>& r);
    static AdsManager* instance;

    // Remote-tuned values; these initial values hold until the first UpdatedRemoteKeys.
    bool show_banner_ad = true;
    bool show_interstitial_ad = true;
    bool show_rewarded_ad = true;
    bool show_appopen_ad = true;
    bool show_mrec_ad = false;
    float banner_ad_retry_delay = 120;  // seconds
    float banner_ad_refresh_rate = 10;
    float mrec_ad_retry_delay = 120;
    float mrec_ad_refresh_rate = 10;

    // How many times UpdatedRemoteKeys has run in this launch (diagnostics and tests).
    int updatedRemoteKeysCount = 0;

    void awake() override;
    void on_destroy() override;

    // Re-reads the remote cache: a show flag is on unless its preference text is exactly
    // "false" (absent reads "", so on); the four delays are the preference floats (absent: 0).
    void UpdatedRemoteKeys();
    // Seeds the interstitial skip counter once. Called after every copy of the
    // remote cache; its body arrives with the interstitials.
    void AfterAttemptInterstitial();
};

}  // namespace lacq::game
