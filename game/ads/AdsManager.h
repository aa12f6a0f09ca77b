#pragma once
// The persistent ad orchestrator: owns every ad placement of the game and the connections to
// the services around it (analytics, remote configuration, consent, the two ad networks).
//
// Lifetime: the first AdsManager becomes `instance` and is kept across scene loads with its
// object's children (the loading panel and the no-ad panel, on an overlay canvas of their own
// below the ad views); a later copy destroys its own object at once and does nothing more.
//
//   created        singleton, screen kept awake, the primary network's app-state notifications
//   first frame    orientation taken, analytics check started, both networks initialised at once
//                  if consent already allows ads, consent refreshed
//   analytics      IsAnalyticsInitialized (atomic: the check may answer on another thread),
//                  then the remote configuration starts
//   consent        both networks initialised if the service now allows ads
//   primary ready  interstitial after 0.2 s, banner after 0.1 s, MREC after 10 s (game time)
//   every copy     of the remote cache: AfterAttemptInterstitial, then UpdatedRemoteKeys
//   every frame    userGrantedReward is cleared after the frame (a reader sees it only in the
//                  frame the reward was earned in)
//
// Every operation returns at once and yields nothing; an ad comes up later over whatever scene
// is current. Everything runs on the main thread: the networks answer there, consent answers
// there, and the routines are timed routines whose ad waits count real time. The services are
// the world's (world.service<...>()); without one, what needs it does nothing and says so once.
//
// It is also the secondary network's initialisation, load and show listener.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "platform/ads/ad_types.h"
#include "platform/ads/secondary_ad_network.h"

namespace lacq::platform {
class AnalyticsService;
class AppOpenAd;
class BannerView;
class InterstitialAd;
class PrimaryAdNetwork;
class RewardedAd;
struct AnalyticsApp;
}  // namespace lacq::platform

namespace lacq::game {

class GDPRScript;
class RemoteConfigManager;

// The publisher accounts; only the number matters (it picks the entry of the two link tables).
enum class Stores : int {
    Account0, Account1, Account2, Account3, Account4, Account5, Account6, Account7, Account8, Account9, Account10
};

class AdsManager : public Behaviour,
                   public platform::SecondaryInitializationListener,
                   public platform::SecondaryLoadListener,
                   public platform::SecondaryShowListener {
public:
    static void reflect(scene::Reflector<AdsManager>& r);
    static AdsManager* instance;

    // The retry of a failed banner or MREC never comes sooner than this (seconds of game time):
    // with an empty remote cache both delays read 0, and a failing network would otherwise be
    // asked again every frame.
    static constexpr float kMinimumViewRetryDelay = 10;

    // --- set with the scene (the ids, placements and the account come from the settings) --
    std::string primaryBannerId, primaryMRECId, primaryInterstitialId1, primaryRewardedId, primaryAppOpenAdId;
    std::string secondaryGameId;
    std::string secondaryInterstitialId, secondaryRewardedId;
    Stores selectStore = Stores::Account0;
    bool usingBannerAd = true;
    bool usingMREC = false;
    bool usingRewardedAd = false;
    bool isUsingAdaptiveBanner = false;
    platform::AdPosition selectBannerPosition = platform::AdPosition::Top;
    platform::AdPosition MRECBannerPosition = platform::AdPosition::Top;
    Ref<SceneObject> loadingAdPanel;
    Ref<SceneObject> noAdAvailablePanel;
    bool IsDebuging = false;
    Ref<GDPRScript> _consentController;
    Ref<RemoteConfigManager> remoteConfigManager;

    // --- remote-tuned; these initial values hold until the first UpdatedRemoteKeys ---------
    bool show_banner_ad = true;
    bool show_interstitial_ad = true;
    bool show_rewarded_ad = true;
    bool show_appopen_ad = true;
    bool show_mrec_ad = false;
    float banner_ad_retry_delay = 120;  // seconds
    float banner_ad_refresh_rate = 10;
    float mrec_ad_retry_delay = 120;
    float mrec_ad_refresh_rate = 10;

    // --- run-time state: written only here; public for the game's readers and the tests ----
    bool isPrimaryInitialized = false;
    std::atomic<bool> IsAnalyticsInitialized{false};
    std::atomic<const platform::AnalyticsApp*> app{nullptr};
    ScreenOrientation appOpenAdOrientation = ScreenOrientation::Portrait;
    bool showAppOpenAd = true;
    bool isShowingAd = false;
    bool Only_One_AppOpen_Ad_Req_Allow = false;
    std::unique_ptr<platform::AppOpenAd> appOpenAd;
    std::unique_ptr<platform::InterstitialAd> interstitial;
    bool isInterstitial1Loading = false;
    bool isSecondaryInterstitialLoading = false;
    bool isSecondaryInterstitialLoaded = false;
    bool isSecondaryRewardedLoading = false;
    bool isSecondaryRewardedLoaded = false;
    std::unique_ptr<platform::RewardedAd> rewardedAd;
    bool Only_One_Rewarded_Ad_Req_Allow = false;
    bool userGrantedReward = false;
    std::string sName;  // the reward id of the last rewarded request
    // Rewards earned in this launch: a widget that asked for one sees it even when its update
    // ran before the frame's reward was earned.
    int rewardsEarned = 0;
    std::unique_ptr<platform::BannerView> bannerView;
    bool isBannerLoaded = false;
    bool isBannerShowing = false;
    bool bannerhiddenforappopen = false;
    bool isBannerTop = false;
    std::unique_ptr<platform::BannerView> bannerMREC;
    bool isMRECShowing = false;
    bool isMrecAllowedToRequestAd = true;

    // Declared for callers that want a hook on the reward; nothing here sets or calls it.
    using RewardMethod = std::function<void()>;
    RewardMethod rewardMethod;

    // How many times UpdatedRemoteKeys has run in this launch (diagnostics and tests).
    int updatedRemoteKeysCount = 0;

    AdsManager();
    ~AdsManager() override;

    void awake() override;
    void start() override;
    void on_destroy() override;

    // --- start-up -------------------------------------------------------------------------
    void AnalyticsInitialize();
    void InitializePrimaryAds();
    void InitializeSecondaryAds();
    // Re-reads the remote cache: a show flag is on unless its preference text is exactly
    // "false" (absent reads "", so on); the four delays are the preference floats (absent: 0).
    void UpdatedRemoteKeys();

    // --- analytics events (only once the analytics check has found the service) -----------
    void LogEventInGame(const std::string& Log1, const std::string& Log2, const std::string& Log3);
    void LogEventInGame(const std::string& Log1);
    void LogEvent(const std::string& logEvent);

    // --- the player's privacy choice ------------------------------------------------------
    // Shows the consent form again. Its answer counts at once: consenting starts the networks
    // (or their requests again); withdrawing stops every request and show, and takes the
    // banner and MREC off the screen.
    void PrivacyOptions();
    // The player withdrew consent in this launch.
    bool consentWithdrawn = false;

    // --- links ----------------------------------------------------------------------------
    void RateUs();
    void PrivacyPolicy();
    void MoreGames();

    // --- interstitials --------------------------------------------------------------------
    void RequestInterstitial();
    void ShowInterstitial();
    // Seeds the skip counter "Interstitial_Call_After" once per installation.
    void AfterAttemptInterstitial();

    // --- app-open -------------------------------------------------------------------------
    void ShowAppOpenAd();
    void RequestAppOpenAd();

    // --- banner and MREC ------------------------------------------------------------------
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void RequestMREC();
    void ShowMREC();
    void HideMREC();

    // --- rewarded -------------------------------------------------------------------------
    void FetchAndCheckRewardedAd(const std::string& rewardID);
    void RequestRewardedAd();
    // Shows the no-ad panel for 1.5 s of real time.
    Routine HideNoAdPanel();

    // --- the secondary network's listener -------------------------------------------------
    void OnSecondaryInitializationComplete();
    void OnSecondaryInitializationFailed(platform::SecondaryInitializationError error, const std::string& message);
    void OnSecondaryAdLoaded(const std::string& adUnitId);
    void OnSecondaryAdFailedToLoad(const std::string& adUnitId, platform::SecondaryLoadError error,
                                   const std::string& message);
    void OnSecondaryAdShowStart(const std::string& adUnitId);
    void OnSecondaryAdShowClick(const std::string& adUnitId);
    void OnSecondaryAdShowComplete(const std::string& adUnitId, platform::ShowCompletionState showCompletionState);
    void OnSecondaryAdShowFailure(const std::string& adUnitId, platform::SecondaryShowError error,
                                  const std::string& message);

    // The secondary network's interfaces, forwarded to the operations above.
    void on_initialization_complete() override { OnSecondaryInitializationComplete(); }
    void on_initialization_failed(platform::SecondaryInitializationError error, const std::string& message) override {
        OnSecondaryInitializationFailed(error, message);
    }
    void on_ad_loaded(const std::string& placement_id) override { OnSecondaryAdLoaded(placement_id); }
    void on_ad_failed_to_load(const std::string& placement_id, platform::SecondaryLoadError error,
                              const std::string& message) override {
        OnSecondaryAdFailedToLoad(placement_id, error, message);
    }
    void on_show_failure(const std::string& placement_id, platform::SecondaryShowError error,
                         const std::string& message) override {
        OnSecondaryAdShowFailure(placement_id, error, message);
    }
    void on_show_start(const std::string& placement_id) override { OnSecondaryAdShowStart(placement_id); }
    void on_show_click(const std::string& placement_id) override { OnSecondaryAdShowClick(placement_id); }
    void on_show_complete(const std::string& placement_id, platform::ShowCompletionState state) override {
        OnSecondaryAdShowComplete(placement_id, state);
    }

private:
    void InitializeAdsConsent();
    void OnConsentGathered(const std::optional<std::string>& error);
    void OnPrivacyChoice(const std::optional<std::string>& error);
    void withdraw_ads();
    void OnAppStateChanged(platform::AppState state);
    void LoadSecondaryInterstitial();
    void LoadSecondaryRewarded();
    // Asks the secondary network for `placement` unless it is `loading` already, consent was
    // withdrawn or the remote switch `shown` is off.
    void load_secondary(const std::string& placement, bool& loading, bool shown);

    Routine ShowingInterstitial();
    Routine PermitAppOpenAdShow();
    Routine ShowAppOpenAdAvailable();
    Routine ShowRewardedAd();
    Routine ClearRewardAfterEveryFrame();

    void grant_reward();
    void show_loading_panel(bool show);
    void show_banner_again_after_app_open();
    void release_app_open_gate();
    void read_settings();
    platform::PrimaryAdNetwork* primary();
    platform::SecondaryAdNetwork* secondary();
    platform::AnalyticsService* analytics();
    void debug(const char* line) const;

    // A full-screen ad still on screen when a newer one of its format took the slot.
    std::unique_ptr<platform::InterstitialAd> m_interstitial_on_screen;
    std::unique_ptr<platform::RewardedAd> m_rewarded_on_screen;
    std::unique_ptr<platform::AppOpenAd> m_app_open_on_screen;
    bool m_app_open_load_pending = false;
    Event<platform::AppState>::Token m_app_state_token = 0;
    bool m_is_instance = false;
    bool m_reported_missing_primary = false;
    bool m_reported_missing_secondary = false;
};

}  // namespace lacq::game
