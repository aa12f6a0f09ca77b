#pragma once
// Small behaviours for scenes that scripts and tests drive: they say what reached them, in
// the log (one line each, "<log_prefix>: ...") and on a status text, so a script can tell
// what its taps and drags did without knowing any game code.
//
//   ClickProbe  bound to a widget ("op": "clicked"): "<label> clicked", or "<label> clicked N"
//               with count_clicks
//   DragProbe   on a raycast target: "drag begins", "drag to x,y on frame F", "drag ends"

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/ui/pointer_events.h"

namespace lacq::ui {
class Text;
}

namespace lacq::automation {

class ClickProbe : public Behaviour {
public:
    static void reflect(scene::Reflector<ClickProbe>& r);

    Ref<ui::Text> Status;
    std::string label;
    std::string log_prefix = "probe";
    bool count_clicks = false;

    void clicked();

private:
    int m_clicks = 0;
};

class DragProbe : public Behaviour, public ui::DragHandler {
public:
    static void reflect(scene::Reflector<DragProbe>& r);

    std::string log_prefix = "probe";

    void on_begin_drag(const ui::PointerEvent& e) override;
    void on_drag(const ui::PointerEvent& e) override;
    void on_end_drag(const ui::PointerEvent& e) override;
};

// Enters the probes into the type registry as "ClickProbe" and "DragProbe". The programs that
// drive scenes (the game, the tests, the benchmarks) call it; the engine's own list leaves
// them out.
void register_probes();

}  // namespace lacq::automation
