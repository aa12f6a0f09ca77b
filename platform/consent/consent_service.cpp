/*
 * Keeps the player's consent to ads and runs the form that asks for it. An update combines the
 * geography with the stored answer into a status, which decides both whether ads may be requested
 * and whether the form is needed. This all sits in one State owned by the service; form callbacks
 * and queued updates hold it weakly, so they notice when the service has gone. An answer changes
 * and saves the state, closes the form, then queues the waiting caller's completion. Let an update
 * complete before asking for the form: while the status is Unknown, none is shown.
 */
#include "platform/consent/consent_service.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_renderer.h"
#include "platform/consent/consent_form.h"
#include "platform/consent/consent_store.h"

namespace lacq::platform {

const char* consent_status_name(ConsentStatus status) {
    switch (status) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new status is added without a name.
    return "Unknown";
}

// Held by a shared pointer so that callbacks can keep weak ones. A nonzero `form` means a form is
// on screen, and form_done then belongs to the caller who asked for it.
struct ConsentService::State {
    State(World& w, ConsentSettings s, LinkOpener opener, std::string path)
        : world(w), settings(std::move(s)), open_link(std::move(opener)), store(std::move(path)) {}

    World& world;
    ConsentSettings settings;
    LinkOpener open_link;
    ConsentStore store;
    ConsentAnswer answer = ConsentAnswer::None;
    ConsentStatus status = ConsentStatus::Unknown;
    bool refused_this_launch = false;
    ObjectId form = 0;
    Completion form_done;  // the caller waiting for the form on screen
};

namespace {

using State = ConsentService::State;
using Completion = ConsentService::Completion;

ConsentResult error(ConsentErrorCode code, std::string message) { return ConsentError{code, std::move(message)}; }

// Completions always go through the world's queue, so a caller never sees its completion run
// inside its own call.
void complete_later(World& world, Completion done, ConsentResult result) {
    // An empty completion is allowed and posts nothing.
    if (!done) return;
    world.main_thread().post([done = std::move(done), result = std::move(result)] { done(result); });
}

ConsentStatus status_for(bool required_here, ConsentAnswer answer) {
    if (!required_here) return ConsentStatus::NotRequired;
    // No answer and a refusal give the same status. What keeps the form from returning after a
    // refusal is refused_this_launch, not the status.
    return answer == ConsentAnswer::Consent ? ConsentStatus::Obtained : ConsentStatus::Required;
}

bool required_for(const ConsentSettings& settings, const ConsentRequestParameters& request) {
    bool required = settings.consent_required_here();
    const ConsentDebugSettings& debug = request.debug_settings;
    if (debug.geography == DebugGeography::Disabled) return required;
    const auto& ids = debug.test_device_hashed_ids;
    // An empty device id never counts as a test device, even if the request's list holds an empty
    // string.
    bool test_device =
        !settings.device_id.empty() && std::find(ids.begin(), ids.end(), settings.device_id) != ids.end();
    const char* pretend = debug.geography == DebugGeography::EEA ? "EEA" : "not EEA";
    if (!test_device) {
        log_info("consent: debug geography ({}) ignored: this device ('{}') is not among the request's {} test "
                 "device(s)",
                 pretend, settings.device_id, ids.size());
        return required;
    }
    log_info("consent: test device '{}': debug geography {} applies", settings.device_id, pretend);
    // On a test device the debug geography replaces the settings both ways: EEA makes consent
    // required where it is not, and the other value lifts it where it is.
    return debug.geography == DebugGeography::EEA;
}

void finish_form(State& s, ConsentResult result) {
    // Clearing the id marks the form as finished, and the exchange empties form_done, so a later
    // `closed` callback finds nothing left to complete.
    s.form = 0;
    complete_later(s.world, std::exchange(s.form_done, nullptr), std::move(result));
}

void take_answer(const std::weak_ptr<State>& weak, ConsentAnswer answer) {
    auto s = weak.lock();
    if (!s) return;
    s->answer = answer;
    s->store.save(answer);
    if (answer == ConsentAnswer::Consent) {
        s->status = ConsentStatus::Obtained;
        log_info("consent: the player consented; ads may be requested");
    } else {
        s->status = ConsentStatus::Required;
        // Set only by a refusal given now, not by one loaded from the store, which is why the form
        // can ask again at the next launch.
        s->refused_this_launch = true;
        log_info("consent: the player refused; no ads are requested, and the form asks again at the next launch");
    }
    // Must come before finish_form, which zeroes the id used for this lookup. close() also marks
    // the form as closing, so its destruction is not reported as a missing answer.
    if (auto* o = s->world.get(s->form))
        if (auto* form = o->get<ConsentForm>()) form->close();
    // A refusal completes without an error too; the caller learns the outcome from the status.
    finish_form(*s, std::nullopt);
}

// Puts the form on screen; its answer goes through take_answer, then `on_dismissed`. With
// `may_keep` the back key closes it and `on_dismissed` hears of no error, the answer unchanged.
void show_form(const std::shared_ptr<State>& state, Completion on_dismissed, bool may_keep = false) {
    State& s = *state;
    // Checked before any state changes, so a failure leaves no form id and no waiting caller
    // behind.
    if (!s.world.system<ui::EventSystem>() || !s.world.system<ui::UiRenderer>()) {
        log_error("consent: the consent form is needed, but there is no user interface to show it on");
        complete_later(s.world, std::move(on_dismissed),
                       error(ConsentErrorCode::FormUnavailable, "no user interface to show the consent form on"));
        return;
    }
    // The form belongs to the world and may outlast the service, so its callbacks must neither
    // keep the state alive nor assume it is there.
    std::weak_ptr<State> weak = state;
    ConsentFormActions actions;
    actions.consent = [weak] { take_answer(weak, ConsentAnswer::Consent); };
    actions.refuse = [weak] { take_answer(weak, ConsentAnswer::Refusal); };
    actions.open_privacy = [weak] {
        auto st = weak.lock();
        if (!st) return;
        if (st->open_link) st->open_link(st->settings.privacy_url);
        else log_info("consent: privacy page {} (no link opener attached)", st->settings.privacy_url);
    };
    actions.closed = [weak] {
        auto st = weak.lock();
        // A zero id means the form has already been finished, as when the service's destructor
        // removes it; the waiting caller has its result by then.
        if (!st || st->form == 0) return;
        log_warning("consent: the consent form went away without an answer");
        finish_form(*st, error(ConsentErrorCode::FormClosed, "the consent form was closed without an answer"));
    };
    if (may_keep)
        actions.keep = [weak] {
            auto st = weak.lock();
            if (!st || st->form == 0) return;
            log_info("consent: the player closed the privacy choice; the answer stays ({})",
                     consent_status_name(st->status));
            if (auto* o = st->world.get(st->form))
                if (auto* form = o->get<ConsentForm>()) form->close();
            finish_form(*st, std::nullopt);
        };
    // Both callers of show_form have checked that no form is showing, so this cannot overwrite a
    // completion that is still waiting.
    s.form_done = std::move(on_dismissed);
    s.form = ConsentForm::create(s.world, std::move(actions)).object().id();
}

}  // namespace

ConsentService::ConsentService(World& world, ConsentSettings settings, LinkOpener open_link) {
    const std::string& folder = world.application().persistent_data_path();
    std::string path = folder.empty() ? std::string() : folder + "/consent.json";
    m_state = std::make_shared<State>(world, std::move(settings), std::move(open_link), std::move(path));
    State& s = *m_state;
    if (s.store.path().empty()) log_warning("consent: no data folder; answers last for this launch only");
    // With no stored answer the status stays Unknown until an update runs, and ads are not allowed
    // meanwhile.
    s.answer = s.store.load();
    // What the last launch knew, until an update says more.
    if (s.answer == ConsentAnswer::Consent) s.status = ConsentStatus::Obtained;
    else if (s.answer == ConsentAnswer::Refusal) s.status = ConsentStatus::Required;
}

ConsentService::~ConsentService() {
    State& s = *m_state;
    if (s.form != 0) {
        // Copied because finish_form zeroes s.form. Finishing first means the caller hears
        // ServiceStopped rather than FormClosed: the state is still alive here, so the `closed`
        // callback can lock it, but it sees a zero id and returns.
        ObjectId form = s.form;
        finish_form(s, error(ConsentErrorCode::ServiceStopped, "the consent service stopped before the form was answered"));
        if (SceneObject* o = s.world.get(form)) s.world.destroy_immediate(*o);
    }
}

ConsentStatus ConsentService::status() const { return m_state->status; }

bool ConsentService::can_request_ads() const {
    return m_state->status == ConsentStatus::Obtained || m_state->status == ConsentStatus::NotRequired;
}

bool ConsentService::is_form_showing() const { return m_state->form != 0; }
const ConsentSettings& ConsentService::settings() const { return m_state->settings; }

void ConsentService::request_consent_info_update(const ConsentRequestParameters& request, Completion on_done) {
    // Worked out now, so the request need not outlive this call. The answer is read only when the
    // queued work runs, so one given in between still counts.
    bool required = required_for(m_state->settings, request);
    std::weak_ptr<State> weak = m_state;
    m_state->world.main_thread().post([weak, required, on_done = std::move(on_done)] {
        auto s = weak.lock();
        if (!s) {
            // Called directly, since this already runs from the world's queue.
            if (on_done) on_done(error(ConsentErrorCode::ServiceStopped, "the consent service stopped before the update"));
            return;
        }
        s->status = status_for(required, s->answer);
        log_info("consent: status {} (consent {}required here)", consent_status_name(s->status), required ? "" : "not ");
        if (on_done) on_done(std::nullopt);
    });
}

void ConsentService::load_and_show_consent_form_if_required(Completion on_dismissed) {
    State& s = *m_state;
    if (s.form != 0) {
        complete_later(s.world, std::move(on_dismissed),
                       error(ConsentErrorCode::FormAlreadyShowing, "a consent form is already showing"));
        return;
    }
    // Not needing the form counts as success. An update requested just before this call has not
    // run yet, so the old status is tested: call this from the update's completion.
    if (s.status != ConsentStatus::Required || s.refused_this_launch) {
        complete_later(s.world, std::move(on_dismissed), std::nullopt);
        return;
    }
    show_form(m_state, std::move(on_dismissed));
}

void ConsentService::show_privacy_options_form(Completion on_dismissed) {
    // Neither the status nor refused_this_launch is tested here. After a refusal the call above
    // shows nothing more in this launch, while this one still opens the form.
    State& s = *m_state;
    if (s.form != 0) {
        complete_later(s.world, std::move(on_dismissed),
                       error(ConsentErrorCode::FormAlreadyShowing, "a consent form is already showing"));
        return;
    }
    log_info("consent: the player opened the privacy choice (status {})", consent_status_name(s.status));
    // An answer given before may simply stand: the back key closes the form and keeps it.
    show_form(m_state, std::move(on_dismissed), s.answer != ConsentAnswer::None);
}

}  // namespace lacq::platform
