#include "game/ads/AdsManager.h"

#include "engine/core/world.h"
#include "game/shell/persistent_singleton.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

AdsManager* AdsManager::instance = nullptr;

void AdsManager::awake() { become_instance(instance, *this); }

void AdsManager::on_destroy() { release_instance(instance, *this); }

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

void AdsManager::AfterAttemptInterstitial() {
    // Seeding "Interstitial_Call_After" once comes with the interstitials.
}

void AdsManager::reflect(scene::Reflector<AdsManager>& r) {
    r.field("show_banner_ad", &AdsManager::show_banner_ad);
    r.field("show_interstitial_ad", &AdsManager::show_interstitial_ad);
    r.field("show_rewarded_ad", &AdsManager::show_rewarded_ad);
    r.field("show_appopen_ad", &AdsManager::show_appopen_ad);
    r.field("show_mrec_ad", &AdsManager::show_mrec_ad);
    r.field("banner_ad_retry_delay", &AdsManager::banner_ad_retry_delay);
    r.field("banner_ad_refresh_rate", &AdsManager::banner_ad_refresh_rate);
    r.field("mrec_ad_retry_delay", &AdsManager::mrec_ad_retry_delay);
    r.field("mrec_ad_refresh_rate", &AdsManager::mrec_ad_refresh_rate);
    r.op("UpdatedRemoteKeys", &AdsManager::UpdatedRemoteKeys);
}

}  // namespace lacq::game
