#pragma once
// The consent gatherer on the ad manager's object: asks the consent service whether ads may be
// requested, refreshes the consent information, and shows the consent form when the service
// says the player must be asked.
//
// GatherConsent calls its completion exactly once per call, on the main thread, on every path:
// an update error, ads allowed at once, the form answered, the form failing, no consent service
// at all, and the service stopping first. A completion that arrives after this object has gone
// is dropped.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::game {

class GDPRScript : public Behaviour {
public:
    static void reflect(scene::Reflector<GDPRScript>& r);

    // Error text, or none on success.
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    // Whether the consent service lets ads be requested now (false without a service).
    bool CanRequestAd() const;

    void GatherConsent(Completion onComplete);
    // The player's privacy choice: the consent form again, whatever was answered before; the
    // completion follows the new answer, once, as GatherConsent's does.
    void ShowPrivacyOptionsForm(Completion onComplete);
};

}  // namespace lacq::game
