// Layout under canvas scaling, and presses, clicks and drags reaching the right widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"

namespace lacq::ui {
namespace {

// A 540x960 screen: half the 1080x1920 reference, so the canvas scale is 0.5.
struct UiTest : ::testing::Test {
    World world;
    Input input;
    EventSystem events;
    SceneObject* canvas = nullptr;

    void SetUp() override {
        world.application().set_screen_size(540, 960);
        input.set_picture(PictureFrame::fit(540, 960));
        world.add_system(input);
        world.add_system(events);
        canvas = &world.create("Canvas");
        canvas->add<RectTransform>();
        canvas->add<Canvas>();
    }
    // Adds an element with an Image, which is what catches the pointer: the overlay test switches
    // its raycast_target off and the press goes through. The anchor is a fraction of the parent,
    // while size and pos are reference units, so a size of 200 comes out as 100 pixels.
    SceneObject& widget(const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 size, Vec2 pos = {}) {
        SceneObject& o = world.create(name, &parent);
        o.add<RectTransform>().set_fixed(anchor, size, pos);
        o.add<Image>();
        return o;
    }
    Button& button(const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 size, std::vector<std::string>& log) {
        SceneObject& o = widget(name, parent, anchor, size);
        Button& b = o.add<Button>();
        // The name is copied into the handler because the parameter may refer to a temporary
        // string; the log is held by reference and has to outlive the clicks.
        b.on_click().subscribe([&log, name] { log.push_back(name); });
        return b;
    }
    // Window pixels, top-left origin, as a player's mouse reports them.
    void click_at(float x, float y) {
        // Press and release are both handed in before a frame runs; after the two frames that
        // follow, the tests expect the click to be in the log.
        input.pointer_down({x, y});
        input.pointer_up({x, y});
        world.run_frames(2);
    }
};

TEST_F(UiTest, LayoutPlacesAnchoredAndStretchedElementsInScreenPixels) {
    SceneObject& panel = world.create("Panel", canvas);
    auto& panel_rt = panel.add<RectTransform>();
    panel_rt.set_stretch(40);  // 40 reference units in from every edge
    SceneObject& corner = widget("Corner", panel, {1, 1}, {200, 100}, {-10, -10});
    // With the pivot at the upper-right corner, the offset of -10 runs from the panel's corner to
    // the element's own corner, not to its centre.
    corner.get<RectTransform>()->pivot = {1, 1};
    world.step();

    EXPECT_FLOAT_EQ(panel_rt.width(), 1000);
    EXPECT_FLOAT_EQ(panel_rt.height(), 1840);
    Vec3 c[4];
    corner.get<RectTransform>()->world_corners(c);
    // Upper-right corner: screen edge 540 minus (40 + 10) reference units at scale 0.5.
    EXPECT_NEAR(c[2].x, 540 - 25, 1e-3);
    EXPECT_NEAR(c[2].y, 960 - 25, 1e-3);
    // Corner 0 is the lower-left one: 200x100 units are 100x50 pixels, so it lies at (415, 885)
    // when corner 2 is at (515, 935).
    EXPECT_NEAR(c[0].x, 540 - 25 - 100, 1e-3);
    EXPECT_NEAR(c[0].y, 960 - 25 - 50, 1e-3);
    EXPECT_FLOAT_EQ(corner.transform().lossy_scale().x, 0.5f);

    // A script that moves the element through its transform is kept by the next layout.
    corner.transform().set_position({100, 100, 0});
    world.step();
    EXPECT_NEAR(corner.transform().position().x, 100, 1e-3);
    EXPECT_NEAR(corner.transform().position().y, 100, 1e-3);
}

TEST_F(UiTest, LayoutFollowsElementsAddedAndMovedAtRunTime) {
    // On screen the left element covers x 0 to 100 and y 430 to 530, the right one x 340 to 540
    // and y 380 to 580; their lower-left corners are the dot positions expected below.
    SceneObject& left = widget("Left", *canvas, {0, 0.5f}, {200, 200}, {100, 0});
    SceneObject& right = widget("Right", *canvas, {1, 0.5f}, {400, 400}, {-200, 0});
    world.step();
    // Pinned to the lower-left corner of its parent; screen pixels are half reference units.
    SceneObject& dot = widget("Dot", left, {0, 0}, {20, 20});
    world.step();
    EXPECT_NEAR(dot.transform().position().x, 0, 1e-3);
    EXPECT_NEAR(dot.transform().position().y, 430, 1e-3);
    dot.transform().set_parent(&right.transform());
    world.step();
    EXPECT_NEAR(dot.transform().position().x, 340, 1e-3);
    EXPECT_NEAR(dot.transform().position().y, 380, 1e-3);
}

TEST_F(UiTest, TopmostTargetTakesTheClickAndAnOverlayBlocksIt) {
    std::vector<std::string> clicks;
    // On screen Back spans x 170 to 370 and Front 220 to 320, so a press at 350 can reach Back
    // alone.
    button("Back", *canvas, {0.5f, 0.5f}, {400, 400}, clicks);
    button("Front", *canvas, {0.5f, 0.5f}, {200, 200}, clicks);
    world.step();

    click_at(270, 480);  // the centre: both buttons, the later one is on top
    click_at(270 + 80, 480);  // only the back button reaches here (100 px wide at scale 0.5)
    EXPECT_EQ(clicks, (std::vector<std::string>{"Front", "Back"}));
    EXPECT_EQ(events.last_click()->name(), "Back");

    SceneObject& overlay = world.create("Overlay");
    overlay.add<RectTransform>();
    overlay.add<Canvas>().sort_order = 5;
    SceneObject& blocker = widget("Blocker", overlay, {0.5f, 0.5f}, {1080, 1920});
    world.step();
    click_at(270, 480);
    EXPECT_EQ(clicks.size(), 2u) << "the overlay took the press";
    EXPECT_EQ(events.raycast(world, {270, 480}), &blocker);

    // The last click logged before this one was Back, so Front at the end of the log proves that a
    // new click came through the overlay.
    blocker.get<Image>()->raycast_target = false;
    click_at(270, 480);
    EXPECT_EQ(clicks.back(), "Front");
}

TEST_F(UiTest, AnOverlayCanvasBlocksOnlyWhileItIsActiveAndAlive) {
    std::vector<std::string> clicks;
    button("Button", *canvas, {0.5f, 0.5f}, {200, 200}, clicks);
    world.step();
    SceneObject& overlay = world.create("Overlay");
    overlay.add<RectTransform>();
    overlay.add<Canvas>().sort_order = 5;
    widget("Blocker", overlay, {0.5f, 0.5f}, {1080, 1920});
    // Three clicks at the same spot: with the overlay inactive the button gets the first, with it
    // active the second is blocked, and after its destruction the third arrives, which makes two
    // log entries.
    overlay.set_active(false);
    click_at(270, 480);
    overlay.set_active(true);
    click_at(270, 480);
    world.destroy(overlay);
    world.step();
    click_at(270, 480);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Button", "Button"}));
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameButtonAndAnInteractableOne) {
    std::vector<std::string> clicks;
    // A is centred at x 135 and B at 405, each 100 pixels wide, so moving the pointer from one
    // centre to the other leaves A completely.
    Button& a = button("A", *canvas, {0.25f, 0.5f}, {200, 200}, clicks);
    button("B", *canvas, {0.75f, 0.5f}, {200, 200}, clicks);
    world.step();
    input.pointer_down({135, 480});
    world.step();
    EXPECT_TRUE(a.is_pressed());
    EXPECT_LT(a.target_graphic->final_color().r, 1.0f) << "pressed tint";
    // The release happens over B, which never had the press, so neither button may log a click and
    // A must drop its pressed state.
    input.pointer_move({405, 480});
    input.pointer_up({405, 480});
    world.run_frames(2);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(a.is_pressed());

    a.set_interactable(false);
    click_at(135, 480);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiTest, DragBeginsPastTheThresholdAndMovesOncePerFrame) {
    struct Dragger : Behaviour, DragHandler {
        std::vector<std::string> log;
        void on_begin_drag(const PointerEvent&) override { log.push_back("begin"); }
        void on_drag(const PointerEvent& e) override { log.push_back("drag " + std::to_string(static_cast<int>(e.delta.x))); }
        void on_end_drag(const PointerEvent&) override { log.push_back("end"); }
    };
    SceneObject& area = widget("Area", *canvas, {0.5f, 0.5f}, {800, 800});
    Dragger& d = area.add<Dragger>();
    world.step();

    input.touch_down(3, {200, 480});
    world.step();
    // The move to 204 is 4 pixels and stays under the threshold, so nothing is logged. At 230 the
    // drag begins, and its first delta is 26, measured from the previous frame's 204 and not from
    // the press at 200.
    for (float x : {204.0f, 230.0f, 260.0f}) {
        input.touch_move(3, {x, 480});
        world.step();
    }
    input.touch_up(3, {260, 480});
    world.step();
    EXPECT_EQ(d.log, (std::vector<std::string>{"begin", "drag 26", "drag 30", "end"}));
}

TEST_F(UiTest, ToggleGroupKeepsOneOnAndTellsListeners) {
    SceneObject& g = world.create("Group", canvas);
    auto& group = g.add<ToggleGroup>();
    std::vector<std::string> changes;
    Toggle* toggles[2];
    for (int i = 0; i < 2; ++i) {
        SceneObject& o = widget("T" + std::to_string(i), *canvas, {0.25f + 0.5f * static_cast<float>(i), 0.5f}, {200, 200});
        toggles[i] = &o.add<Toggle>();
        toggles[i]->group = &group;
        toggles[i]->on_value_changed().subscribe([&changes, i](bool on) {
            changes.push_back(std::to_string(i) + (on ? " on" : " off"));
        });
    }
    // The false keeps this change from the listeners, which is why no "0 on" is expected in the
    // log.
    toggles[0]->set_is_on(true, false);
    world.step();
    // Turning toggle 1 on makes the group turn toggle 0 off, and the off message comes first.
    click_at(405, 480);
    click_at(405, 480);  // already on: stays on
    EXPECT_TRUE(toggles[1]->is_on());
    EXPECT_FALSE(toggles[0]->is_on());
    EXPECT_EQ(changes, (std::vector<std::string>{"0 off", "1 on"}));
}

}  // namespace
}  // namespace lacq::ui
