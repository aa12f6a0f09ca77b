/*
 * Carries out commands given as lines of JSON against the running game and answers each with one
 * JSON object. handle() parses a line and run() picks the method by the command's name; the
 * methods read their fields with the helpers below, which throw CommandError on a bad one, and
 * handle() turns that into an answer with `ok` false. Commands that need the game to move on call
 * run_frames(), so input is handed over first and a frame is run after it. Taps and drags are
 * given in window pixels, which to_screen() converts for a raycast.
 */
#include "engine/automation/driver.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/automation/prefs_json.h"
#include "engine/automation/screen_rect.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace lacq::automation {
namespace {

using nlohmann::json;

// The finger the driver's touches use.
constexpr int64_t kFinger = 1;

// A command that cannot be carried out; its message is the answer's error.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& message) { throw CommandError(message); }

const json& field(const json& command, const char* key) {
    auto it = command.find(key);
    if (it == command.end()) fail(fmt::format("missing field '{}'", key));
    return *it;
}

// A negative fallback, the default, makes the field required. With a fallback of 0 or more, only a
// missing field takes it, and one of the wrong kind is still an error. 3.0 is refused, since JSON
// parsing makes it a floating-point number.
int64_t whole_number(const json& command, const char* key, int64_t fallback = -1) {
    if (fallback >= 0 && !command.contains(key)) return fallback;
    const json& v = field(command, key);
    if (!v.is_number_integer() || v.get<int64_t>() < 0)
        fail(fmt::format("'{}' must be a whole number, 0 or more, not {}", key, v.dump()));
    return v.get<int64_t>();
}

double number(const json& v, const char* what) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) fail(fmt::format("'{}' must be a number, not {}", what, v.dump()));
    return v.get<double>();
}

std::string text(const json& command, const char* key) {
    const json& v = field(command, key);
    if (!v.is_string() || v.get<std::string>().empty()) fail(fmt::format("'{}' must be a non-empty string, not {}", key, v.dump()));
    return v.get<std::string>();
}

bool flag(const json& command, const char* key) {
    auto it = command.find(key);
    if (it == command.end()) return false;
    if (!it->is_boolean()) fail(fmt::format("'{}' must be true or false, not {}", key, it->dump()));
    return it->get<bool>();
}

Vec2 point(const json& v, const char* what) {
    if (!v.is_array() || v.size() != 2) fail(fmt::format("{} must be [x,y], not {}", what, v.dump()));
    return {static_cast<float>(number(v[0], what)), static_cast<float>(number(v[1], what))};
}

// Window pixels are whole or fractional; two decimals keep answers short and stable.
double rounded(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

// Walks up from the inner object through its parents, so an object counts as inside itself and a
// null inner object is inside nothing.
bool is_inside(const SceneObject* inner, const SceneObject* outer) {
    for (const SceneObject* o = inner; o; o = o->parent())
        if (o == outer) return true;
    return false;
}

}  // namespace

Driver::Driver(World& world, Input& input, ui::EventSystem& events, RenderSystem& render)
    : m_world(world), m_input(input), m_events(events), m_render(render) {
    m_run_frame = [this] {
        m_world.step();
        return !m_world.application().quit_requested();
    };
}

Driver::~Driver() = default;

// Exceptions derived from std::exception end here, so a failing command still gets an answer.
// CommandError is caught ahead of its base class, which would otherwise take it and add the
// wording meant for unexpected errors.
std::string Driver::handle(const std::string& line) {
    Json answer;
    try {
        json command;
        try {
            command = json::parse(line);
        } catch (const json::parse_error& e) {
            fail(fmt::format("not JSON: {}", e.what()));
        }
        if (!command.is_object()) fail("a command must be a JSON object, like {\"cmd\":\"scene\"}");
        answer = run(command);
    } catch (const CommandError& e) {
        answer = Json{{"ok", false}, {"error", e.what()}};
    } catch (const std::exception& e) {
        answer = Json{{"ok", false}, {"error", fmt::format("the command failed: {}", e.what())}};
    }
    // Log lines and names may hold bytes that are not UTF-8; they must not cost the answer.
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

Driver::Json Driver::run(const json& command) {
    const json& cmd = field(command, "cmd");
    if (!cmd.is_string()) fail(fmt::format("'cmd' must be a string, not {}", cmd.dump()));
    const std::string& name = cmd.get_ref<const std::string&>();
    Application& app = m_world.application();
    if (name == "frames") return frames(command);
    if (name == "wait") return wait(command);
    if (name == "scene") return Json{{"ok", true}, {"index", m_world.scene_index()}};
    if (name == "find") return find(command);
    if (name == "tap") return tap(command);
    if (name == "tap_at") return tap_at(command);
    if (name == "drag") return drag(command);
    if (name == "prefs") return Json{{"ok", true}, {"prefs", prefs_to_json(m_world.prefs())}};
    if (name == "screenshot") return screenshot(command);
    if (name == "log") return log(command);
    if (name == "background" || name == "foreground") {
        app.set_paused(name == "background");
        return Json{{"ok", true}};
    }
    if (name == "quit") {
        m_quit = true;
        return Json{{"ok", true}};
    }
    if (name == "call") return call(command);
    if (name == "get") return get(command);
    if (name == "load") return load(command);
    if (name == "picture") return picture();
    if (name == "resize") return resize(command);
    fail(fmt::format("unknown command '{}'", name));
}

// Once a frame reports the end, m_stopped stays set, so this and later calls run nothing more and
// return false. Callers use the result to leave out the input that would have followed.
bool Driver::run_frames(int64_t n) {
    for (int64_t i = 0; i < n && !m_stopped; ++i)
        if (!m_run_frame()) m_stopped = true;
    return !m_stopped;
}

Driver::Json Driver::clock_answer() {
    return Json{{"ok", true}, {"frame", m_world.time().frame_count()}, {"time", m_world.time().time()}};
}

Vec2 Driver::to_screen(Vec2 window_point) const { return m_world.application().picture().window_to_screen(window_point); }

Driver::Json Driver::frames(const json& command) {
    // When the game ends early the answer is still ok, with the clock at the frame reached, so
    // fewer than n frames may have run.
    run_frames(whole_number(command, "n"));
    return clock_answer();
}

Driver::Json Driver::wait(const json& command) {
    double seconds = number(field(command, "seconds"), "seconds");
    if (seconds < 0) fail(fmt::format("'seconds' must be 0 or more, not {}", seconds));
    Time& time = m_world.time();
    // Asked only for a real wait: 0 seconds is met at once and runs no frame, even with time
    // stopped.
    if (seconds > 0 && time.time_scale() == 0) fail("game time is stopped (time scale 0), so it would wait for ever");
    // A hair of slack, so 60 steps of 1/60 s count as one second.
    double until = time.time() + seconds - 1e-9;
    // From time 10, a wait of 1 second has its goal at 10.999999999, so a sixtieth step that lands
    // a rounding error short of 11 still ends it. Whole frames are run, so the time reached can be
    // past the goal; a stopped game also ends the loop.
    while (time.time() < until && run_frames(1)) {}
    return clock_answer();
}

Driver::Json Driver::find(const json& command) {
    SceneObject* object = m_world.find_path(text(command, "path"));
    // A missing object is a normal answer here, not an error as in tap() and object_at(), so a
    // caller can ask again until it appears.
    if (!object) return Json{{"ok", true}, {"found", false}};
    // A scene that loaded at the end of the last frame has not been laid out yet.
    m_events.layout(m_world);
    // An object without a place on the screen answers with a rect of zeros.
    Rect r = window_rect(m_world, *object).value_or(Rect{});
    std::string sprite;
    if (auto* image = object->get<ui::Image>()) sprite = image->sprite.name;
    else if (auto* renderer = object->get<SpriteRenderer>()) sprite = renderer->sprite.name;
    auto* label = object->get<ui::Text>();
    auto* selectable = object->get<ui::Selectable>();
    Json children = Json::array();
    for (Transform* child : object->transform().children()) children.push_back(child->object().name());
    return Json{{"ok", true},
                {"found", true},
                {"active", object->active_self()},
                {"activeInHierarchy", object->active_in_hierarchy()},
                {"rect", {rounded(r.x), rounded(r.y), rounded(r.width), rounded(r.height)}},
                {"sprite", sprite},
                {"text", label ? label->text() : std::string{}},
                {"interactable", selectable && selectable->interactable()},
                {"children", children}};
}

SceneObject& Driver::object_at(const json& command) {
    std::string path = text(command, "path");
    SceneObject* object = m_world.find_path(path);
    if (!object) fail(fmt::format("no object at '{}'", path));
    return *object;
}

// The operation goes through the same table a widget's binding uses, on the first component
// of the object that has it (or of the named component type).
Driver::Json Driver::call(const json& command) {
    SceneObject& object = object_at(command);
    std::string op = text(command, "op");
    Component* component = nullptr;
    const OpInfo* info = nullptr;
    if (command.contains("component")) {
        std::string type_name = text(command, "component");
        const TypeInfo* type = TypeRegistry::global().find(type_name);
        // An unknown type gives an empty list, so it gets the same error as a type the object
        // lacks; past that check `type` is not null.
        auto on = type ? type->components_on(object) : std::vector<Component*>{};
        if (on.empty()) fail(fmt::format("'{}' has no component '{}'", object.path(), type_name));
        component = on.front();
        info = type->op(op);
    } else {
        std::tie(component, info) = TypeRegistry::global().find_op(object, op);
    }
    if (!info) fail(fmt::format("'{}' has no operation '{}'", object.path(), op));
    int arg = 0;
    if (info->arg == ArgKind::None) {
        if (command.contains("arg")) fail(fmt::format("'{}' takes no argument", op));
    } else {
        const json& v = field(command, "arg");
        // The operation takes an int: true becomes 1 and false 0, and a Bool operation also
        // accepts a whole number, passed on as it is. A boolean for an operation of another kind
        // falls to the error, since JSON booleans are not numbers.
        if (info->arg == ArgKind::Bool && v.is_boolean()) arg = v.get<bool>() ? 1 : 0;
        else if (v.is_number_integer()) arg = v.get<int>();
        else fail(fmt::format("'arg' of '{}' must be {}, not {}", op, info->arg == ArgKind::Bool ? "true or false" : "a whole number", v.dump()));
    }
    info->call(*component, arg);
    return Json{{"ok", true}};
}

Driver::Json Driver::get(const json& command) {
    SceneObject& object = object_at(command);
    std::string type_name = text(command, "component");
    std::string field_name = text(command, "field");
    const TypeInfo* type = TypeRegistry::global().find(type_name);
    // Unlike call(), this tells an unknown type from one that the object has no component of.
    if (!type) fail(fmt::format("no component type '{}'", type_name));
    auto on = type->components_on(object);
    if (on.empty()) fail(fmt::format("'{}' has no component '{}'", object.path(), type_name));
    const FieldInfo* f = type->field(field_name);
    if (!f) fail(fmt::format("{} has no field '{}'", type_name, field_name));
    return Json{{"ok", true}, {"value", f->dump(*on.front())}};
}

// As the game loads a scene: at the end of the frame, persistent objects staying. The answer
// comes once the new scene is there.
Driver::Json Driver::load(const json& command) {
    int64_t index = whole_number(command, "scene");
    if (!m_world.has_scene(static_cast<int>(index))) fail(fmt::format("there is no scene with build index {}", index));
    m_world.load_scene(static_cast<int>(index));
    run_frames(1);
    return Json{{"ok", true}, {"index", m_world.scene_index()}};
}

Driver::Json Driver::picture() {
    const PictureFrame& p = m_world.application().picture();
    Rect r = p.window_rect();
    return Json{{"ok", true},
                {"window", {p.window_width, p.window_height}},
                {"rect", {rounded(r.x), rounded(r.y), rounded(r.width), rounded(r.height)}}};
}

Driver::Json Driver::resize(const json& command) {
    int64_t width = whole_number(command, "width"), height = whole_number(command, "height");
    // Both ends are allowed, so 16x8192 passes and 15x8192 does not; a refused size never reaches
    // the display.
    if (width < 16 || height < 16 || width > 8192 || height > 8192)
        fail(fmt::format("a window is 16 to 8192 pixels each way, not {}x{}", width, height));
    m_render.display().resize(static_cast<int>(width), static_cast<int>(height));
    run_frames(1);
    return picture();
}

// Taps the centre of an object, but only if the object can be reached there: each test below
// refuses with its own error, and no input is sent until all have passed. The layout comes before
// the rectangle is measured, so that the centre is the current one.
Driver::Json Driver::tap(const json& command) {
    std::string path = text(command, "path");
    bool touch = flag(command, "touch");
    SceneObject* object = m_world.find_path(path);
    if (!object) fail(fmt::format("no object at '{}'", path));
    if (!object->active_in_hierarchy()) fail(fmt::format("'{}' is inactive", path));
    m_events.layout(m_world);
    std::optional<Rect> rect = window_rect(m_world, *object);
    if (!rect) fail(fmt::format("'{}' has no place on the screen to tap", path));
    Vec2 centre = rect->center();
    const Application& app = m_world.application();
    const PictureFrame& picture = app.picture();
    if (!picture.window_rect().contains(centre))
        fail(fmt::format("'{}' is off screen: its centre is at {},{}, outside the {}x{} picture at {},{} of the {}x{} window",
                         path, rounded(centre.x), rounded(centre.y), picture.width, picture.height,
                         rounded(picture.window_rect().x), rounded(picture.window_rect().y), picture.window_width,
                         picture.window_height));
    // A label that takes no pointer passes the tap to the widget it sits on; anything else
    // on top of the object would take the tap away from it.
    SceneObject* top = m_events.raycast(m_world, to_screen(centre));
    // For a button with a text child, the ray may hit the text, which is inside the button; for a
    // text that lets the pointer through, it may hit the parent button, which the text is inside.
    // Both pass. A sibling on top passes neither test and is an error. A ray that hits nothing is
    // let through, and the tap is sent all the same.
    if (top && !is_inside(top, object) && !is_inside(object, top))
        fail(fmt::format("'{}' is covered by {}", path, top->path()));
    return press_and_release(centre, touch);
}

// Unlike tap(), this checks only that the coordinates are finite numbers, and the answer names
// what was hit, if anything.
Driver::Json Driver::tap_at(const json& command) {
    Vec2 p{static_cast<float>(number(field(command, "x"), "x")), static_cast<float>(number(field(command, "y"), "y"))};
    return press_and_release(p, flag(command, "touch"));
}

Driver::Json Driver::press_and_release(Vec2 p, bool touch) {
    m_events.layout(m_world);
    SceneObject* top = m_events.raycast(m_world, to_screen(p));
    // The path is copied now, since the frames run below may destroy the object.
    std::string top_path = top ? top->path() : std::string{};
    uint64_t clicks_before = m_events.click_count();

    if (touch) m_input.touch_down(kFinger, p);
    else m_input.pointer_down(p);
    // Press and release go to separate frames, so each frame has one event to handle. If the game
    // ends in the first, the release is left out, as no frame would run to take it.
    if (run_frames(1)) {
        if (touch) m_input.touch_up(kFinger, p);
        else m_input.pointer_up(p);
        run_frames(1);
    }
    // A grown count means that a click came of this tap, and its receiver is reported in place of
    // the topmost object: a tap on a button's label can so name the button. Without a click, `hit`
    // is what lay on top before the press, or empty.
    bool took_click = m_events.click_count() > clicks_before;
    return Json{{"ok", true}, {"hit", took_click ? m_events.last_click_path() : top_path}};
}

Driver::Json Driver::drag(const json& command) {
    const json& list = field(command, "points");
    if (!list.is_array() || list.empty()) fail("'points' must be a list of [x,y] points, at least one");
    // All points are read before the press, so a bad one is refused without leaving the pointer
    // held down.
    std::vector<Vec2> points;
    for (const json& p : list) points.push_back(point(p, "each point"));
    bool touch = flag(command, "touch");

    // One event a frame: the press, each move, then the release where the last move ended.
    if (touch) m_input.touch_down(kFinger, points.front());
    else m_input.pointer_down(points.front());
    // Three points take four frames: the press, two moves and the release. A single point is a
    // press and a release in place, two frames.
    bool going = run_frames(1);
    for (size_t i = 1; going && i < points.size(); ++i) {
        if (touch) m_input.touch_move(kFinger, points[i]);
        else m_input.pointer_move(points[i]);
        going = run_frames(1);
    }
    if (going) {
        if (touch) m_input.touch_up(kFinger, points.back());
        else m_input.pointer_up(points.back());
        run_frames(1);
    }
    return Json{{"ok", true}};
}

Driver::Json Driver::screenshot(const json& command) {
    std::string path = text(command, "path");
    // The render system puts a relative path in the data folder; the answer checks that file.
    std::filesystem::path target(path);
    if (target.is_relative()) target = std::filesystem::path(m_world.application().persistent_data_path()) / target;
    m_render.capture_screenshot(path);
    run_frames(1);
    // The result is read only after a frame has run. Success means that last_screenshot() holds
    // exactly the expected path, compared as text, so a path spelled another way would count as a
    // failure.
    if (m_render.last_screenshot() != target.string())
        fail(fmt::format("could not write the screenshot '{}' (the log says why)", target.string()));
    return Json{{"ok", true}, {"width", m_render.last_screenshot_width()}, {"height", m_render.last_screenshot_height()}};
}

Driver::Json Driver::log(const json& command) {
    size_t next = 0;
    // Without `since` the lines are asked for from 0. No reading position is kept here between
    // commands; lines_since() fills `next`, which goes out with the lines.
    std::vector<std::string> lines = Log::lines_since(static_cast<size_t>(whole_number(command, "since", 0)), &next);
    return Json{{"ok", true}, {"lines", lines}, {"next", next}};
}

}  // namespace lacq::automation
