#pragma once
// The consent service: whether the player must be asked before ads are requested, the consent
// form that asks, and the answer kept between launches.
//
// Consent is required where the settings' geography says so ("eea"). A request's debug
// geography overrides that, but only on a test device (the settings' device id is among the
// request's test devices). The answer lives in "consent.json" in the data folder:
//
//   answer      status after an update       ads may be requested
//   none        Required (Unknown before)     no
//   consent     Obtained                      yes
//   refusal     Required                      no; the form is asked again at the next launch
//   (where consent is not required: NotRequired, ads may be requested, whatever was stored)
//
// The stored answer is read when the service is made, so a returning player who consented may
// request ads before the first update has completed.
//
// Threads: everything runs on the main thread. Every completion is called exactly once, on the
// main thread, through the world's queue at the start of a later frame, never from inside the
// call that asked for it. A completion still queued when the world itself goes away is never
// called.
//
// Lifetime: made after the world and destroyed before it. Destroying the service removes a
// form still on screen and completes its caller with ServiceStopped.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/forward.h"
#include "platform/consent/consent_settings.h"
#include "platform/consent/consent_types.h"

namespace lacq::platform {

class ConsentService {
public:
    using Completion = std::function<void(const ConsentResult& error)>;
    using LinkOpener = std::function<void(const std::string& url)>;

    // `open_link` opens the privacy page; without one the link is only logged.
    ConsentService(World& world, ConsentSettings settings, LinkOpener open_link = {});
    ~ConsentService();
    ConsentService(const ConsentService&) = delete;
    ConsentService& operator=(const ConsentService&) = delete;

    ConsentStatus status() const;
    // Consent was obtained, or is not required here.
    bool can_request_ads() const;

    // Works out the status for this player and request.
    void request_consent_info_update(const ConsentRequestParameters& request, Completion on_done);
    // Shows the form if the status is Required and the player has not refused in this launch;
    // `on_dismissed` follows the answer (or at once, when no form is needed). With a form
    // already on screen it fails with FormAlreadyShowing; without a user interface to show it
    // on (no UI event system or renderer in the world), with FormUnavailable.
    void load_and_show_consent_form_if_required(Completion on_dismissed);

    // The player's privacy choice: shows the form whatever the status, so an answer given
    // before can be changed (consent, or withdraw it with "no thanks"). The answer takes effect
    // at once and is stored as any other; `on_dismissed` follows it. Fails as above with a form
    // on screen or no user interface.
    void show_privacy_options_form(Completion on_dismissed);

    bool is_form_showing() const;
    const ConsentSettings& settings() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace lacq::platform
