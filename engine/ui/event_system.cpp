/*
 * Turns the frame's touches and mouse state into calls on widgets. begin_frame lays out the root
 * canvases first, because raycast tests points against the rectangles that layout sets; each
 * pointer then goes through press, move and release, which share one PointerState per pointer id.
 * That state holds object ids, looked up again when an event is due, so an object that has gone
 * since the press is not found and its event is dropped. Drawing order and hit order come from the
 * same two functions, root_canvases and collect_graphics, with raycast walking their results
 * backwards.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace lacq::ui {
namespace {

// Climbs from the hit object to the first enabled Behaviour that also implements Handler. The
// object comes back with it, so that press can keep its id; a null start gives two nulls.
template <typename Handler>
std::pair<SceneObject*, Handler*> find_handler(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->parent()) {
        if (!o->active_in_hierarchy()) continue;
        for (auto& c : o->components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || !b->is_active_and_enabled()) continue;
            if (auto* h = dynamic_cast<Handler*>(c.get())) return {o, h};
        }
    }
    return {nullptr, nullptr};
}

// Unlike find_handler this doesn't climb: a remembered object that is hidden or has lost its
// handler gets nothing, and neither do its parents.
template <typename Handler>
Handler* handler_on(World& world, ObjectId id) {
    SceneObject* o = world.get(id);
    if (!o || !o->active_in_hierarchy()) return nullptr;
    for (auto& c : o->components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b && b->is_active_and_enabled())
            if (auto* h = dynamic_cast<Handler*>(c.get())) return h;
    }
    return nullptr;
}

size_t place_on_object(const Component& c) {
    const auto& components = c.object().components();
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].get() == &c) return i;
    return components.size();
}

// Every canvas of the world in the order of its object's creation (then its place there),
// kept by the world as canvases come and go.
class CanvasIndex : public SceneIndex {
public:
    explicit CanvasIndex(World& world) {
        for (SceneObject* o : world.objects())
            for (auto& c : o->components())
                if (auto* canvas = dynamic_cast<Canvas*>(c.get())) m_canvases.push_back(canvas);
    }
    const std::vector<Canvas*>& canvases() const { return m_canvases; }

    void component_added(Component& c) override {
        auto* canvas = dynamic_cast<Canvas*>(&c);
        if (!canvas) return;
        // A canvas that sorts after the last one is simply appended; one added to an older object
        // is put in its sorted place.
        auto at = m_canvases.empty() || before(m_canvases.back(), canvas)
                      ? m_canvases.end()
                      : std::upper_bound(m_canvases.begin(), m_canvases.end(), canvas, before);
        m_canvases.insert(at, canvas);
    }
    void object_destroyed(SceneObject& o) override {
        for (auto& c : o.components())
            if (auto* canvas = dynamic_cast<Canvas*>(c.get())) std::erase(m_canvases, canvas);
    }

private:
    static bool before(const Canvas* a, const Canvas* b) {
        if (&a->object() != &b->object()) return a->object().id() < b->object().id();
        return place_on_object(*a) < place_on_object(*b);
    }
    std::vector<Canvas*> m_canvases;
};

}  // namespace

std::vector<Canvas*> root_canvases(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : world.index<CanvasIndex>().canvases()) {
        if (!c->object().active_in_hierarchy()) continue;
        SceneObject* parent = c->object().parent();
        // A canvas below another is left out, since collect_graphics reaches its graphics through
        // the outer one.
        if (!parent || !parent->get_in_parent<Canvas>()) out.push_back(c);
    }
    // The sort must be stable: canvases with equal sort_order keep the index's order, so the one
    // on the newer object draws on top.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
    return out;
}

void collect_graphics(SceneObject& root, std::vector<Graphic*>& out) {
    // Checking the object's own flag is enough, as the walk never goes below an inactive object.
    if (!root.active_self()) return;
    for (auto& c : root.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
    for (Transform* child : root.transform().children()) collect_graphics(child->object(), out);
}

void EventSystem::layout(World& world) {
    const Application& app = world.application();
    for (Canvas* c : root_canvases(world)) c->fit_to_screen(app.screen_width(), app.screen_height());
}

SceneObject* EventSystem::raycast(World& world, Vec2 p) {
    std::vector<Canvas*> canvases = root_canvases(world);
    // From the canvas drawn last down, and within a canvas from the graphic drawn last.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        // Only an overlay canvas has screen pixels as its world space, which is what p is given
        // in.
        if (!(*it)->is_overlay()) continue;
        std::vector<Graphic*> graphics;
        collect_graphics((*it)->object(), graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            if (!(*g)->raycast_target) continue;
            RectTransform* rt = (*g)->rect_transform();
            // The first hit ends the search even if nothing there handles events, so a plain
            // picture with raycast_target set blocks what lies behind it.
            if (rt && rt->contains_world_point(p)) return &(*g)->object();
        }
    }
    return nullptr;
}

SceneObject* EventSystem::last_click() const { return m_world ? m_world->get(m_last_click) : nullptr; }

void EventSystem::begin_frame(World& world) {
    m_world = &world;
    layout(world);
    Input* input = world.system<Input>();
    if (!input) return;
    for (const Touch& t : input->touches()) {
        switch (t.phase) {
        case TouchPhase::Began: press(world, t.finger_id, t.position); break;
        case TouchPhase::Moved: move(world, t.finger_id, t.position); break;
        case TouchPhase::Stationary: break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: release(world, t.finger_id, t.position); break;
        }
    }
    constexpr int64_t kMouse = -1;
    if (input->pointer_pressed()) press(world, kMouse, input->pointer_position());
    else if (input->pointer_held()) move(world, kMouse, input->pointer_position());
    // Tested apart from the press, so a press and release that fall in the same frame still make a
    // click.
    if (input->pointer_released()) release(world, kMouse, input->pointer_position());
}

void EventSystem::press(World& world, int64_t id, Vec2 position) {
    PointerEvent e{id, position, position, {}, raycast(world, position)};
    PointerState state;
    state.press_position = state.last_position = position;
    auto [down_obj, down] = find_handler<PointerDownHandler>(e.hit);
    auto [click_obj, click] = find_handler<PointerClickHandler>(e.hit);
    auto [drag_obj, drag] = find_handler<DragHandler>(e.hit);
    (void)click;
    (void)drag;
    state.down = down_obj ? down_obj->id() : 0;
    state.click = click_obj ? click_obj->id() : 0;
    state.drag = drag_obj ? drag_obj->id() : 0;
    // Stored before the callback runs, replacing whatever was left under this id.
    m_pointers[id] = state;
    if (down) down->on_pointer_down(e);
}

void EventSystem::move(World& world, int64_t id, Vec2 position) {
    auto it = m_pointers.find(id);
    if (it == m_pointers.end()) return;
    PointerState& s = it->second;
    if (position == s.last_position) return;
    // The delta must be taken before last_position is overwritten on the next line.
    PointerEvent e{id, position, s.press_position, position - s.last_position, nullptr};
    s.last_position = position;
    if (!s.drag) return;
    // With a threshold of 10, a press at (100, 100) moved to (106, 108) is exactly 10 away and
    // starts nothing; (107, 108) is about 10.6 away and does. Once begun, the drag goes on even if
    // the pointer returns to its start.
    if (!s.dragging && (position - s.press_position).length() > drag_threshold) {
        s.dragging = true;
        e.hit = raycast(world, position);
        if (auto* h = handler_on<DragHandler>(world, s.drag)) h->on_begin_drag(e);
    }
    // The move that begins the drag also gets its on_drag, whose delta covers just that last step,
    // not the whole way from the press.
    if (s.dragging)
        if (auto* h = handler_on<DragHandler>(world, s.drag)) h->on_drag(e);
}

void EventSystem::release(World& world, int64_t id, Vec2 position) {
    auto it = m_pointers.find(id);
    if (it == m_pointers.end()) return;
    // The last stretch may arrive with the release itself; it goes through move first, so it can
    // still begin or continue a drag before that drag is ended.
    if (position != it->second.last_position) move(world, id, position);
    // Copied because the entry is erased before any callback, while the ids are needed until the
    // end.
    PointerState s = it->second;
    m_pointers.erase(id);
    PointerEvent e{id, position, s.press_position, {}, raycast(world, position)};
    if (auto* h = handler_on<PointerUpHandler>(world, s.down)) h->on_pointer_up(e);
    if (s.dragging)
        if (auto* h = handler_on<DragHandler>(world, s.drag)) h->on_end_drag(e);
    auto [click_obj, click] = find_handler<PointerClickHandler>(e.hit);
    if (click && click_obj && click_obj->id() == s.click) {
        // Noted before the handler runs, as path() needs the object to be still there.
        m_last_click = s.click;
        m_last_click_path = click_obj->path();
        ++m_click_count;
        click->on_pointer_click(e);
    }
}

}  // namespace lacq::ui
