/*
 * Walks the player through consent and reports the outcome as an optional error text. Gathering
 * refreshes the consent information first, and goes on to the form only when the service still
 * does not allow ad requests. The privacy choice goes straight to its form. Both wrap the caller's
 * completion in a shared OneCompletion, which the service's callbacks carry until one of them
 * finishes.
 */
#include "game/ads/GDPRScript.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "platform/consent/consent_service.h"

namespace lacq::game {
namespace {

using platform::ConsentResult;
using platform::ConsentService;

// The one completion of a GatherConsent call: whichever path finishes first calls it, and it
// never runs for an object that has gone in the meantime.
struct OneCompletion {
    World* world;
    // Kept as an id, not a pointer, so an object that went away is found missing by the lookup
    // instead of being touched.
    ObjectId owner;
    GDPRScript::Completion done;

    void operator()(const std::optional<std::string>& error) {
        if (!done) return;
        // Emptied before the call, so a second finish, even one made from inside the completion,
        // stops at the test above.
        GDPRScript::Completion call = std::exchange(done, nullptr);
        SceneObject* o = world->get(owner);
        if (!o || o->is_destroyed()) {
            log_info("GDPRScript: consent answered after its object was gone; dropped");
            return;
        }
        call(error);
    }
};

std::optional<std::string> error_text(const ConsentResult& result) {
    if (!result) return std::nullopt;
    // An error without a message still needs some text, because an empty optional would read as
    // success.
    return result->message.empty() ? std::string("consent error") : result->message;
}

}  // namespace

bool GDPRScript::CanRequestAd() const {
    ConsentService* consent = world().service<ConsentService>();
    return consent && consent->can_request_ads();
}

void GDPRScript::GatherConsent(Completion onComplete) {
    // Shared, because copies of a callback must all empty the same `done`; a copy each would let
    // the completion run twice.
    auto finish = std::make_shared<OneCompletion>(OneCompletion{&world(), object().id(), std::move(onComplete)});
    ConsentService* consent = world().service<ConsentService>();
    if (!consent) {
        // Still once, and still on a later frame, as the service would answer.
        world().post_for(object().id(), "GDPRScript: no consent service",
                         [finish] { (*finish)(std::string("no consent service")); });
        return;
    }

    // A test device pretends to be in the European Economic Area, so the form can be tried there.
    platform::ConsentRequestParameters request;
    request.debug_settings.geography = platform::DebugGeography::EEA;
    request.debug_settings.test_device_hashed_ids = {consent->settings().test_device_id};

    log_debug("{}CanRequestAd-0", consent->can_request_ads() ? "True" : "False");

    World* w = &world();
    consent->request_consent_info_update(request, [finish, w](const ConsentResult& updated) {
        if (updated) {
            (*finish)(error_text(updated));
            return;
        }
        // Looked up again, since the answer can come much later than the request and the earlier
        // pointer may no longer hold.
        ConsentService* service = w->service<ConsentService>();
        if (!service) {
            (*finish)(std::string("the consent service stopped"));
            return;
        }
        // Asked after the update: when the refreshed information already allows requests, the form
        // is skipped and the call ends without error.
        if (service->can_request_ads()) {
            log_debug("Can-Request-Ad-FROM GDPR");
            (*finish)(std::nullopt);
            return;
        }
        service->load_and_show_consent_form_if_required([finish](const ConsentResult& dismissed) {
            if (dismissed) {
                (*finish)(error_text(dismissed));
                return;
            }
            log_debug("Can-Request-Ad-FROM GDPR-Completeed");
            (*finish)(std::nullopt);
        });
    });
}

void GDPRScript::ShowPrivacyOptionsForm(Completion onComplete) {
    auto finish = std::make_shared<OneCompletion>(OneCompletion{&world(), object().id(), std::move(onComplete)});
    ConsentService* consent = world().service<ConsentService>();
    if (!consent) {
        world().post_for(object().id(), "GDPRScript: no consent service",
                         [finish] { (*finish)(std::string("no consent service")); });
        return;
    }
    // A form closed without an error gives an empty optional, which the caller takes as success.
    consent->show_privacy_options_form([finish](const ConsentResult& dismissed) { (*finish)(error_text(dismissed)); });
}

void GDPRScript::reflect(scene::Reflector<GDPRScript>&) {}

}  // namespace lacq::game
