#pragma once
// The consent form as the player sees it: a centred card over a dimmed screen with a short
// text, the privacy link and two buttons (consent, no thanks). It lives on an overlay canvas of
// its own, kept alive across scene loads and sorted above every other canvas, so it shows over
// whatever scene is current and the dimmed screen takes every tap meant for what is behind.
//
// The form only reports what the player does; the consent service decides what that means.
// Each action is reported at most once: the first answer closes the form (it goes at the end of
// the frame) and later taps are ignored. If the form's object is destroyed by anything else
// first (a test, the world shutting down), `closed` is reported instead.

#include <functional>

#include "engine/core/component.h"

namespace lacq::platform {

struct ConsentFormActions {
    std::function<void()> consent;
    std::function<void()> refuse;
    std::function<void()> open_privacy;  // the form stays open
    std::function<void()> closed;        // destroyed without an answer
    // The back key: the form closes and the answer stays as it was. Without it the back key
    // does nothing while the form is up, for a form that must be answered.
    std::function<void()> keep;
};

class ConsentForm : public Behaviour {
public:
    // Above every canvas the game makes (scenes, pop-ups, ads).
    static constexpr int kSortOrder = 30200;
    static constexpr const char* kObjectName = "ConsentForm";

    // Builds the form in `world` and shows it at once. Uses the world's SpriteLibrary when it
    // has one; without, the card and buttons are plain colour shapes.
    static ConsentForm& create(World& world, ConsentFormActions actions);

    // Ignores further taps and removes the form at the end of the frame.
    void close();
    bool closing() const { return m_closing; }

    void on_destroy() override;

private:
    void answer(const std::function<void()>& action);

    ConsentFormActions m_actions;
    bool m_closing = false;
};

}  // namespace lacq::platform
