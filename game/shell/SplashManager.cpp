#include "game/shell/SplashManager.h"

#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "game/ads/ads_calls.h"

namespace lacq::game {

void SplashManager::reflect(scene::Reflector<SplashManager>& r) {
    r.field("loading", &SplashManager::loading);
    r.op("consentGiven", &SplashManager::consentGiven);
    r.op("consentNotGiven", &SplashManager::consentNotGiven);
    r.op("privacyPolicyClicked", &SplashManager::privacyPolicyClicked);
}

void SplashManager::start() {
    world().time().set_time_scale(1);
    ads::HideBanner();
}

// The button stays live on purpose: every press runs its own routine.
void SplashManager::consentGiven() { start_routine(OpenMenu()); }

// The splash stays until consent is given.
void SplashManager::consentNotGiven() {}

// The address is a setting; without settings (a test world) the link is empty and the opener
// refuses it.
void SplashManager::privacyPolicyClicked() {
    const Settings* settings = world().service<Settings>();
    world().application().open_url(settings ? settings->string("links.privacy_policy") : std::string());
}

Routine SplashManager::OpenMenu() {
    if (loading) loading->set_active(true);
    co_await WaitForSeconds{6};
    ads::ShowAppOpenAd();
    co_await WaitForSeconds{4};
    world().load_scene(1);
}

}  // namespace lacq::game
