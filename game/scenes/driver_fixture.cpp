/*
 * Builds one canvas of widgets whose reactions can be read from outside: clicks go through one
 * shared callback that writes both the log and the status text, and drags on the area at the
 * bottom are logged by a component of their own. The widgets differ in what stands between a
 * pointer and a click, such as overlap, a disabled state or a place off the screen.
 */
#include "game/scenes/driver_fixture.h"

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/text.h"
#include "game/scenes/ui_builder.h"

namespace lacq::game {
namespace {

// Logs every drag move with its frame, so a test can see how the moves were spread out.
class DragLogger : public Behaviour, public ui::DragHandler {
public:
    void on_begin_drag(const ui::PointerEvent&) override { log_info("driverfixture: drag begins"); }
    void on_drag(const ui::PointerEvent& e) override {
        log_info("driverfixture: drag to {},{} on frame {}", e.position.x, e.position.y, world().time().frame_count());
    }
    void on_end_drag(const ui::PointerEvent&) override { log_info("driverfixture: drag ends"); }
};

}  // namespace

void build_driver_fixture(World& world) {
    SceneObject& canvas = make_canvas(world, "FixtureCanvas");
    ui::Text& status = make_text(world, canvas, "Status", "Nothing yet", {0.5f, 0.9f}, {1000, 120}, 56);
    // The callback looks the Text up through its object at each click, without a null check, so
    // the status object and its Text must stay alive as long as a button can call it.
    SceneObject* status_object = &status.object();
    auto say = [status_object](std::string what) {
        // The log line comes first because the next statement moves the string away.
        log_info("driverfixture: {}", what);
        status_object->get<ui::Text>()->set_text(std::move(what));
    };

    // Back and Front share an anchor, so the 500x300 rectangle sticks out 100 units on either side
    // of the 300x200 one. The badge spans -240 to -160 from the centre and Front starts at -150,
    // which leaves the badge uncovered.
    ui::Button& back = make_button(world, canvas, "Back", "ui/btn_ok", {0.5f, 0.65f}, {500, 300}, [say] { say("Back clicked"); });
    // A picture on the button that takes the pointer itself, so what is hit and what is
    // clicked differ.
    make_image(world, back.object(), "BackBadge", "ui/star_filled", {0.5f, 0.5f}, {80, 80}, {-200, 0});
    // The count lives behind a shared pointer so that copies of the callback share it and the
    // non-mutable lambda can still change it; the first click reports 1.
    auto front_clicks = std::make_shared<int>(0);
    ui::Button& front = make_button(world, canvas, "Front", "ui/btn_play", {0.5f, 0.65f}, {300, 200}, [say, front_clicks] {
        say("Front clicked " + std::to_string(++*front_clicks));
    });
    make_text(world, front.object(), "FrontLabel", "Front", {0.5f, 0.5f}, {200, 80}, 40);

    // The handler is attached although the button is locked, so a click that got through would
    // show in the status.
    make_button(world, canvas, "Locked", "ui/lock", {0.25f, 0.45f}, {200, 200}, [say] { say("Locked clicked"); })
        .set_interactable(false);
    // In the 1080-wide reference space the centre lands at 540 + 1500 = 2040, so the left edge, at
    // 1940, is well past the right border.
    make_button(world, canvas, "Offscreen", "ui/btn_ok", {0.5f, 0.45f}, {200, 200}, [say] { say("Offscreen clicked"); },
                {1500, 0});

    ui::Image& hidden = make_image(world, canvas, "Hidden", "", {0.75f, 0.45f}, {300, 300});
    make_text(world, hidden.object(), "HiddenLabel", "You found me", {0.5f, 0.5f}, {280, 100}, 40);
    hidden.object().set_active(false);

    ui::Image& area = make_image(world, canvas, "DragArea", "", {0.5f, 0.2f}, {900, 500});
    area.color = {0.9f, 0.85f, 0.95f, 1};
    area.object().add<DragLogger>();
}

}  // namespace lacq::game
