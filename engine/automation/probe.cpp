/*
 * Reports clicks and drags through the log, so that a script can check what input arrived. The
 * click handler builds one message and uses it for both the log and the optional status text;
 * registration makes both behaviours available by type name.
 */
#include "engine/automation/probe.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "engine/ui/text.h"

namespace lacq::automation {

void ClickProbe::reflect(scene::Reflector<ClickProbe>& r) {
    r.field("Status", &ClickProbe::Status);
    r.field("label", &ClickProbe::label);
    r.field("log_prefix", &ClickProbe::log_prefix);
    r.field("count_clicks", &ClickProbe::count_clicks);
    r.op("clicked", &ClickProbe::clicked);
}

void ClickProbe::clicked() {
    std::string what = label + " clicked";
    // Counts before printing, so the first click reads "clicked 1"; clicks taken while
    // count_clicks is off don't advance the number.
    if (count_clicks) what += " " + std::to_string(++m_clicks);
    log_info("{}: {}", log_prefix, what);
    // Status may be unset; the log line has been written by then either way.
    if (Status) Status->set_text(what);
}

void DragProbe::reflect(scene::Reflector<DragProbe>& r) { r.field("log_prefix", &DragProbe::log_prefix); }

void DragProbe::on_begin_drag(const ui::PointerEvent&) { log_info("{}: drag begins", log_prefix); }

void DragProbe::on_drag(const ui::PointerEvent& e) {
    log_info("{}: drag to {},{} on frame {}", log_prefix, e.position.x, e.position.y, world().time().frame_count());
}

void DragProbe::on_end_drag(const ui::PointerEvent&) { log_info("{}: drag ends", log_prefix); }

void register_probes() {
    TypeRegistry& types = TypeRegistry::global();
    types.add<ClickProbe>("ClickProbe");
    types.add<DragProbe>("DragProbe");
}

}  // namespace lacq::automation
