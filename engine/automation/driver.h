#pragma once
// The automation driver: end-to-end tests, demos and bug reproductions play the real game
// through it, one JSON command a line, each answered with exactly one JSON line:
//
//   {"cmd":"frames","n":N}               run N frames           {"ok":true,"frame":F,"time":T}
//   {"cmd":"wait","seconds":S}           frames until S s of game time have passed, same answer
//   {"cmd":"scene"}                                             {"ok":true,"index":I}
//   {"cmd":"find","path":P}              inactive objects too   {"ok":true,"found":b,"active":b,
//                                        "activeInHierarchy":b,"rect":[x,y,w,h],"sprite":s,
//                                        "text":s,"interactable":b}
//   {"cmd":"tap","path":P}               press and release at the centre of its screen rect
//   {"cmd":"tap_at","x":X,"y":Y}         the same at a point    {"ok":true,"hit":"path"}
//   {"cmd":"drag","points":[[x,y],..]}   press, one move a frame, release   {"ok":true}
//   {"cmd":"prefs"}                      {"ok":true,"prefs":{...as --print-prefs prints...}}
//   {"cmd":"screenshot","path":F}        the next frame as a PNG  {"ok":true,"width":W,"height":H}
//   {"cmd":"log","since":N}              log lines from N on    {"ok":true,"lines":[..],"next":M}
//   {"cmd":"background"}, {"cmd":"foreground"}, {"cmd":"quit"}  {"ok":true}
//   {"cmd":"call","path":P,"op":NAME,"arg":N}  calls an operation as a widget would  {"ok":true}
//                                        ("component":C picks the component; arg only when
//                                        the operation takes one: a whole number or true/false)
//   {"cmd":"get","path":P,"component":C,"field":F}               {"ok":true,"value":v}
//                                        numbers, booleans, texts, a sprite's or clip's name,
//                                        an object's path, lists of these
//   {"cmd":"load","scene":N}             loads a scene by build index as the game does (the
//                                        persistent objects stay), one frame  {"ok":true,"index":N}
//   {"cmd":"picture"}                    where the game's picture sits in the window
//                                        {"ok":true,"window":[W,H],"rect":[x,y,w,h]}
//   {"cmd":"resize","width":W,"height":H}  resizes the window as a player would, one frame;
//                                        the same answer
//
// `find` also answers "children": the names of the object's children in order. `log` counts
// lines from the start of the process; memory keeps the latest 50,000 (Log::kKeptLines), so
// asking from a line that has gone gives the oldest kept on.
//
// tap, tap_at and drag take "touch":true to use a touch instead of the pointer. They go
// through Input, the same calls SDL's events go through, so the event system and every
// behaviour that reads Input see what they would see from a person. `hit` is the object whose
// click handler took the click, or the topmost widget under the point if none did. A tap by
// path is refused, naming the reason, when the object is missing, inactive, off screen or
// covered by another widget. A path is names joined by '/' from a root, or a bare name.
//
// A malformed line, an unknown command or a missing field answers {"ok":false,"error":"..."}
// saying what was wrong, and the driver goes on with the next line. Screen points in commands
// and answers are window pixels with the origin at the top-left, as SDL reports them; the
// game's picture is centred in the window at any shape (`picture` tells where). The
// driver reads no file and opens no socket: its owner feeds it lines and prints the answers.
//
// Lifetime: the driver borrows the world and the systems it is given; they outlive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/math.h"

namespace lacq {
class Input;
class RenderSystem;
class SceneObject;
class World;
namespace ui {
class EventSystem;
}
}  // namespace lacq

namespace lacq::automation {

class Driver {
public:
    // Runs one frame; returns false when the game must stop (it asked to quit, a signal came).
    using FrameRunner = std::function<bool()>;

    Driver(World& world, Input& input, ui::EventSystem& events, RenderSystem& render);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Frames run through world.step() unless the owner paces them (a windowed run).
    void set_frame_runner(FrameRunner runner) { m_run_frame = std::move(runner); }

    // Carries out one command line and returns its answer, without a line break.
    std::string handle(const std::string& line);

    // After `quit`, or once a frame runner said stop: the owner saves and exits.
    bool quit_requested() const { return m_quit || m_stopped; }

private:
    using Json = nlohmann::ordered_json;

    Json run(const nlohmann::json& command);
    Json frames(const nlohmann::json& command);
    Json wait(const nlohmann::json& command);
    Json find(const nlohmann::json& command);
    Json tap(const nlohmann::json& command);
    Json tap_at(const nlohmann::json& command);
    Json drag(const nlohmann::json& command);
    Json screenshot(const nlohmann::json& command);
    Json log(const nlohmann::json& command);
    Json call(const nlohmann::json& command);
    Json get(const nlohmann::json& command);
    Json load(const nlohmann::json& command);
    Json picture();
    Json resize(const nlohmann::json& command);
    SceneObject& object_at(const nlohmann::json& command);

    // Presses and releases at a window point, one frame each, and answers with what took it.
    Json press_and_release(Vec2 window_point, bool touch);
    bool run_frames(int64_t n);
    Json clock_answer();
    // From window pixels (top-left origin) to the event system's screen points.
    Vec2 to_screen(Vec2 window_point) const;

    World& m_world;
    Input& m_input;
    ui::EventSystem& m_events;
    RenderSystem& m_render;
    FrameRunner m_run_frame;
    bool m_quit = false;
    bool m_stopped = false;
};

}  // namespace lacq::automation
