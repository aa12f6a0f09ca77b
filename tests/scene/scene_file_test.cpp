// Scene files: what the loader refuses (one line per fault, naming the file and the place),
// prefab instances with overrides, and the field and operation tables reached through the
// loader, bindings and delayed calls. No window: sprites keep their names only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/tween_animation.h"
#include "engine/audio/audio_player.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/scenes/types.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;

// Writes small JSON scenes into a temporary assets folder, runs them through the checker or the
// loader, and compares the fault lines or the built world with what the JSON asked for. A probe
// behaviour is registered by name so that scenes can set its fields and bind its operations, and
// it records the calls that reach it. The fixture gives each test its own folder and world; a test
// writes files first, then checks or loads them, then looks objects up by path. The last tests use
// no files: they build worlds in code and destroy objects to see that references, subscriptions
// and toggle groups let go of them.
enum class Mood { Calm, Busy };

// A behaviour with one field of each kind a scene file can set.
class Gadget : public Behaviour {
public:
    // The strings are the keys and operation names used inside the JSON of the tests, so renaming
    // one still compiles but breaks the scenes and the expected fault lines. The operations cover
    // the argument kinds: none, a whole number, a bool, one text and a list of texts.
    static void reflect(scene::Reflector<Gadget>& r) {
        r.field("count", &Gadget::count);
        r.field("speed", &Gadget::speed);
        r.field("on", &Gadget::on);
        r.field("title", &Gadget::title);
        r.field("picture", &Gadget::picture);
        r.field("pictures", &Gadget::pictures);
        r.field("panel", &Gadget::panel);
        r.field("panels", &Gadget::panels);
        r.field("label", &Gadget::label);
        // The names are listed in a fault in the order given here: "Sleepy" is answered with
        // expected one of "Calm" "Busy".
        r.field("mood", &Gadget::mood, {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}});
        r.op("poke", &Gadget::poke);
        r.op("pick", &Gadget::pick);
        r.op("flip", &Gadget::flip);
        r.op("say", &Gadget::say);
        // The braces hold the accepted counts, not a range: one text or three pass, and two are
        // refused with "takes 1 or 3 texts, not 2".
        r.texts_op("note", {1, 3}, [](Gadget& g, const std::vector<std::string>& t) {
            std::string joined;
            // The space goes in only once something has been joined, so "item_unlocked", "key",
            // "bg3" become "item_unlocked key bg3" with no leading blank.
            for (const std::string& part : t) joined += (joined.empty() ? "" : " ") + part;
            g.calls.push_back("note " + joined);
        });
    }
    int count = 0;
    float speed = 0;
    bool on = false;
    std::string title;
    Sprite picture;
    std::vector<Sprite> pictures;
    // Written in a scene as a path to an object. For label below, the object at the path must also
    // carry a Text, or the checker reports the reference.
    Ref<SceneObject> panel;
    std::vector<Ref<SceneObject>> panels;
    Ref<ui::Text> label;
    Mood mood = Mood::Calm;
    // Left out of reflect, so a scene cannot set it. The tests compare it whole, which makes the
    // order of the calls part of what they check.
    std::vector<std::string> calls;

    void poke() { calls.push_back("poke"); }
    void pick(int i) { calls.push_back("pick " + std::to_string(i)); }
    void say(const std::string& what) { calls.push_back("say " + what); }
    void flip(bool b) { calls.push_back(b ? "flip on" : "flip off"); }
};

// The constructor prepares folders and types, and the helpers hide the two ways a scene is used:
// check only collects fault lines, while load builds into the world and expects no fault.
class SceneFileTest : public ::testing::Test {
protected:
    SceneFileTest() {
        // The registry is global but the fixture is built anew for each test, so these
        // registrations are repeated within one process. The game's types have to be there too,
        // since the scenes use Text, Button, Toggle and others beside Gadget.
        game::register_types();
        TypeRegistry::global().add<Gadget>("Gadget");
        // The test's own assets folder: the game's sprites, a prefab folder of its own.
        fs::create_directories(dir.path() / "scenes" / "prefabs");
        // A link rather than a copy: sprite names are looked up among the game's real pictures,
        // while scenes and prefabs stay in the temporary folder. Writing below sprites from a test
        // would change the source tree.
        fs::create_directory_symlink(fs::path(LACQ_SOURCE_ASSETS) / "sprites", dir.path() / "sprites");
        folders.assets = dir.path().string();
        // Sounds come from the build's assets, not from the temporary folder; the clip named
        // "button" is found there.
        folders.sounds = std::string(LACQ_BUILD_ASSETS) + "/sounds";
    }

    // Returns the full path, which fault lines start with. The folder named in the argument must
    // exist already, as scenes/prefabs does, and an existing file is replaced. The stream is a
    // temporary, so it is closed at the end of its statement and a caller reads the complete text.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir.path() / "scenes" / name).string();
        std::ofstream(path) << text;
        return path;
    }

    // Reading and checking append to the same list, and the check runs even when the reading
    // failed. A test that expects one line therefore also shows that a document which could not be
    // read brings no further faults from the check. Nothing is built in the world.
    std::vector<std::string> check(const std::string& path) {
        std::vector<scene::SceneError> errors;
        scene::SceneDocument doc = scene::read_scene_file(path, folders, errors);
        scene::check_scene(doc, folders, errors);
        std::vector<std::string> lines;
        for (auto& e : errors) lines.push_back(e.line());
        return lines;
    }

    // For scenes that must be free of faults: each one returned becomes a test failure with its
    // full line. The log's stderr output is off meanwhile, so the same line is not printed twice.
    void load(const std::string& path) {
        Log::set_stderr_enabled(false);
        auto errors = scene::load_scene_file(world, path, folders);
        Log::set_stderr_enabled(true);
        for (auto& e : errors) ADD_FAILURE() << e.line();
    }

    // The path starts at a root object, as in "canvas/rowA", and must lead to an object that
    // carries a Gadget.
    Gadget& gadget(const char* path) {
        SceneObject* o = world.find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->get<Gadget>();
    }

    // Declared before the world so that it is destroyed after it: members go in reverse order, and
    // the folder outlasts whatever was loaded from it.
    test::TempDir dir;
    scene::AssetFolders folders;
    World world;
};

TEST_F(SceneFileTest, EveryFaultIsOneLineNamingTheFileThePlaceAndWhatWasExpected) {
    struct Case {
        const char* what;
        std::string scene;
        // Empty for the unknown prefab, which the loop compares by the start of its line alone.
        std::string line;  // after "<file>: "
    };
    // Each scene has a single fault. List places count from zero, so the third picture, 7, is
    // pictures[2]. In the nesting case the brace is level 1 and the brackets start at column 13
    // with level 2; column 267 reaches level 256 and column 268 is the first too many. 4294967296
    // is 2^32, too large for a 32-bit int. 1e39 fits a double but exceeds the largest float, about
    // 3.4e38, so the field refuses it; 1e999 already fails in the JSON parser, so its message
    // names no object.
    const Case cases[] = {
        {"not JSON", R"({"objects": [)", "is not valid JSON: parse error at line 1, column 14: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"not a scene", R"([1, 2])", "expected a scene {\"name\": ..., \"objects\": [...]}"},
        {"unknown component", R"({"objects": [{"name": "a", "components": [{"type": "Gizmo"}]}]})",
         "objects/a/Gizmo: unknown component type 'Gizmo'"},
        {"unknown field", R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "cuont": 1}]}]})",
         "objects/a/Gadget/cuont: unknown field 'cuont' of Gadget"},
        {"wrong type", R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "count": "three"}]}]})",
         "objects/a/Gadget/count: expected a whole number, got \"three\""},
        {"bad list element",
         R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "pictures": ["bg/bg1", "bg/bg2", 7]}]}]})",
         "objects/a/Gadget/pictures[2]: expected a sprite name, got 7"},
        {"unknown sprite", R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "picture": "bg/bg99"}]}]})",
         "objects/a/Gadget/picture: no sprite named \"bg/bg99\""},
        {"sprite outside the folder",
         R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "picture": "../sprites/bg/bg1"}]}]})",
         "objects/a/Gadget/picture: no sprite named \"../sprites/bg/bg1\""},
        {"missing path", R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "panel": "a/nothere"}]}]})",
         "objects/a/Gadget/panel: no object at the path \"a/nothere\" in this scene"},
        {"reference without the component",
         R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "label": "a"}]}]})",
         "objects/a/Gadget/label: the object \"a\" has no component of the type this field refers to"},
        {"enumeration", R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "mood": "Sleepy"}]}]})",
         "objects/a/Gadget/mood: expected one of \"Calm\" \"Busy\", got \"Sleepy\""},
        {"unknown operation",
         R"({"objects": [{"name": "a", "components": [{"type": "Gadget"}, {"type": "Button", "on_click": [{"target": ".", "op": "pook"}]}]}]})",
         "objects/a/Button/on_click[0]/op: the object \".\" has no component with an operation 'pook'"},
        {"operation without its argument",
         R"({"objects": [{"name": "a", "components": [{"type": "Gadget"}, {"type": "Button", "on_click": [{"target": ".", "op": "pick"}]}]}]})",
         "objects/a/Button/on_click[0]/arg: 'pick' needs an argument and on_click carries none"},
        {"texts for a number", R"({"objects": [{"name": "a", "components": [{"type": "Gadget"}, {"type": "Button", "on_click": [{"target": ".", "op": "pick", "arg": "3"}]}]}]})",
         "objects/a/Button/on_click[0]/arg: 'pick' takes a whole number or true/false, not texts"},
        {"texts of the wrong count", R"({"objects": [{"name": "a", "components": [{"type": "Gadget"}, {"type": "Button", "on_click": [{"target": ".", "op": "note", "arg": ["a", "b"]}]}]}]})",
         "objects/a/Button/on_click[0]/arg: 'note' takes 1 or 3 texts, not 2"},
        {"a number for texts", R"({"objects": [{"name": "a", "components": [{"type": "Gadget"}, {"type": "Button", "on_click": [{"target": ".", "op": "say", "arg": 4}]}]}]})",
         "objects/a/Button/on_click[0]/arg: 'say' takes a text or a list of texts, not 4"},
        {"whole number out of range", R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "count": 4294967296}]}]})",
         "objects/a/Gadget/count: the number 4294967296 is out of range"},
        {"number no float holds", R"({"objects": [{"name": "a", "components": [{"type": "Gadget", "speed": 1e39}]}]})",
         "objects/a/Gadget/speed: the number 1e+39 is out of range"},
        {"number no double holds", R"({"objects": [{"name": "a", "position": [1e999, 0]}]})",
         "is not valid JSON: number overflow parsing '1e999'"},
        {"nested past the limit", "{\"objects\": " + std::string(300, '[') + std::string(300, ']') + "}",
         "is nested deeper than 256 levels at line 1, column 268"},
        {"unknown object key", R"({"objects": [{"name": "a", "colour": 1}]})",
         "objects/a: unknown key 'colour' (an object has active, children, comment, components, layer, name, "
         "position, rect, rotation, scale)"},
        {"bad rectangle", R"({"objects": [{"name": "a", "rect": {"size": [100]}}]})",
         "objects/a/rect/size: expected [x, y], got [100]"},
        {"unknown prefab", R"({"objects": [{"prefab": "nosuch", "name": "a"}]})", ""},
        {"prefab name that climbs out", R"({"objects": [{"prefab": "../../x", "name": "a"}]})",
         "objects/a/prefab: '../../x' is not a prefab name"},
        {"clip channel",
         R"({"objects": [{"name": "a", "components": [{"type": "Animation", "clips": [{"name": "c", "tracks": {"ScaleW": [[0, 1]]}}]}]}]})",
         "objects/a/Animation/clips[0]/tracks/ScaleW: expected one of \"PositionX\" \"PositionY\" \"PositionZ\" \"ScaleX\" "
         "\"ScaleY\" \"ScaleZ\" \"Rotation\" \"Alpha\", got \"ScaleW\""},
        {"clip key",
         R"({"objects": [{"name": "a", "components": [{"type": "Animation", "clips": [{"name": "c", "tracks": {"ScaleX": [[0]]}}]}]}]})",
         "objects/a/Animation/clips[0]/tracks/ScaleX[0]: expected a key [time, value(, ease)], got [0]"},
        {"tween ease",
         R"({"objects": [{"name": "a", "components": [{"type": "TweenAnimation", "settings": {"type": "Scale", "ease": "Bouncy"}}]}]})",
         "objects/a/TweenAnimation/settings/ease: expected one of \"Linear\" \"InQuad\" \"OutQuad\" \"InOutQuad\" "
         "\"OutBack\" \"Step\", got \"Bouncy\""},
        {"tween key", R"({"objects": [{"name": "a", "components": [{"type": "TweenAnimation", "settings": {"too": [1, 1, 1]}}]}]})",
         "objects/a/TweenAnimation/settings/too: unknown key 'too'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is overwritten for each case, so the check has to read it afresh every
        // time.
        std::string path = write("bad.json", c.scene);
        std::vector<std::string> lines = check(path);
        // An assertion, not an expectation, because lines[0] is read below. It leaves the whole
        // test, so the cases after a wrong count do not run.
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "no error" : lines[0] + " and more");
        if (std::string(c.what) == "unknown prefab") {
            // rfind with position 0 can match only at the start, so this asks whether the line
            // begins with the text; whatever follows it is left open.
            EXPECT_EQ(lines[0].rfind(path + ": objects/a/prefab: no prefab named 'nosuch'", 0), 0u) << lines[0];
        } else {
            EXPECT_EQ(lines[0], path + ": " + c.line);
        }
    }
}

// A keyframe clip and a tween preset as a designer writes them: the clip autoplays on the
// object's first enable and loops, the tween pops the object in from its `from` value.
TEST_F(SceneFileTest, AnimationClipsAndTweenPresetsComeFromTheFile) {
    // A key is a time, a value and an optional ease. ScaleX goes from 1 up to 2 at half a second
    // and back to 1 at one second; the card grows from 0.5 to 1 within half a second.
    std::string path = write("anim.json", R"({"objects": [
        {"name": "row", "components": [{"type": "Animation", "autoplay": "twinkle", "clips": [
            {"name": "twinkle", "loop": true, "tracks": {"ScaleX": [[0, 1], [0.5, 2, "Linear"], [1, 1]]}}]}]},
        {"name": "card", "components": [{"type": "TweenAnimation",
            "settings": {"type": "Scale", "from": [0.5, 0.5, 1], "to": [1, 1, 1], "duration": 0.5, "ease": "Linear"}}]}]})");
    // The callback runs later, during the load, so it takes its own copy of the path. It can
    // ignore its World argument because load fills the fixture's world, which is the one loading.
    world.register_scene(0, "anim", [this, path](World&) { load(path); });
    world.load_scene_now(0);
    // At 0.25 s the row is at 1 + 0.25/0.5 * 1 = 1.5 and the card at 0.5 + 0.25/0.5 * 0.5 = 0.75.
    // One frame of 1/60 s moves the row by about 0.033, more than the tolerance of 0.03, so the
    // row's check notices a start that is one frame off.
    for (int i = 0; i < 16; ++i) world.step();  // a quarter of a second
    EXPECT_NEAR(world.find("row")->transform().local_scale().x, 1.5f, 0.03f);
    EXPECT_NEAR(world.find("card")->transform().local_scale().x, 0.75f, 0.03f);
    // At 0.75 s the row is halfway from 2 back to 1, at 1.5 again, while the card's half second is
    // over and it must rest on its end value.
    for (int i = 0; i < 30; ++i) world.step();  // three quarters in
    EXPECT_NEAR(world.find("row")->transform().local_scale().x, 1.5f, 0.03f) << "on its way back down";
    EXPECT_NEAR(world.find("card")->transform().local_scale().x, 1.0f, 1e-4) << "the tween has ended on `to`";

    const TypeInfo* tween = TypeRegistry::global().find("TweenAnimation");
    // The way back through the field table: the settings held by the component are turned into
    // JSON again, with enumerations as the names a scene would use.
    nlohmann::json dumped = tween->field("settings")->dump(*world.find("card")->get<TweenAnimation>());
    EXPECT_EQ(dumped["type"], "Scale");
    EXPECT_EQ(dumped["ease"], "Linear");
    EXPECT_EQ(dumped["duration"], 0.5);
}

TEST_F(SceneFileTest, AWrongFieldSkipsOnlyThatValueAndTheRestIsBuilt) {
    std::string path = write("partly.json", R"({"objects": [
        {"name": "a", "components": [{"type": "Gadget", "count": "three", "speed": 2.5, "title": "kept"}]}]})");
    Log::set_stderr_enabled(false);
    // Taken before the load, so that only lines logged by this load are counted below.
    size_t before = Log::line_count();
    // Called directly because the fixture's load would turn the expected fault into a failure.
    auto errors = scene::load_scene_file(world, path, folders);
    Log::set_stderr_enabled(true);
    // The one fault must come out twice: in the returned list for the caller, and as a single line
    // in the log.
    ASSERT_EQ(errors.size(), 1u);
    auto logged = Log::lines_since(before);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("objects/a/Gadget/count"), std::string::npos) << logged[0];
    Gadget& g = gadget("a");
    // The refused value leaves the member's own default of 0, while the fields after it in the
    // same component are still set.
    EXPECT_EQ(g.count, 0);
    EXPECT_EQ(g.speed, 2.5f);
    EXPECT_EQ(g.title, "kept");
}

TEST_F(SceneFileTest, FieldsReferencesAndBindingsAreSetFromTheFile) {
    // The paths come in several forms: from a root ("root/panel2"), from the object holding the
    // component ("panel1", "./panel2") and through the parent (".."). The root names its children
    // before the file describes them, so a reference must not depend on the order of objects in
    // the file.
    std::string path = write("fields.json", R"({"objects": [
        {"name": "root", "components": [{"type": "Gadget",
            "count": 3, "speed": 0.25, "on": true, "title": "Hello", "picture": "bg/bg3",
            "pictures": ["bg/bg1", null, "bg/bg2"], "panel": "root/panel2", "panels": ["panel1", "./panel2", null],
            "label": "root/panel1", "mood": "Busy"}],
         "children": [
            {"name": "panel1", "active": false, "components": [{"type": "Text", "text": "one"}]},
            {"name": "panel2", "components": [
                {"type": "Button", "on_click": [{"target": "..", "op": "pick", "arg": 3}, {"target": "root", "op": "poke"},
                                                {"target": "root", "op": "say", "arg": "hello"},
                                                {"target": "root", "op": "note", "arg": ["item_unlocked", "key", "bg3"]}]},
                {"type": "Toggle", "on_value_changed": [{"target": "root", "op": "flip"}]}]}]}]})");
    load(path);
    Gadget& g = gadget("root");
    EXPECT_EQ(g.count, 3);
    EXPECT_EQ(g.speed, 0.25f);
    EXPECT_TRUE(g.on);
    EXPECT_EQ(g.title, "Hello");
    EXPECT_EQ(g.picture.name, "bg/bg3");
    ASSERT_EQ(g.pictures.size(), 3u);
    // A null in a list keeps its place as a sprite without a name, so the picture after it stays
    // at index 2. The list of panels does the same with an empty reference.
    EXPECT_EQ(g.pictures[1].name, "");
    SceneObject* panel1 = world.find_path("root/panel1");
    SceneObject* panel2 = world.find_path("root/panel2");
    EXPECT_EQ(g.panel.get(), panel2);
    ASSERT_EQ(g.panels.size(), 3u);
    EXPECT_EQ(g.panels[0].get(), panel1);
    EXPECT_EQ(g.panels[1].get(), panel2);
    EXPECT_EQ(g.panels[2].get(), nullptr);
    EXPECT_EQ(g.label.get(), panel1->get<ui::Text>());
    EXPECT_EQ(g.mood, Mood::Busy);
    // An inactive object still gets its values.
    EXPECT_FALSE(panel1->active_self());
    EXPECT_EQ(panel1->get<ui::Text>()->text(), "one");

    // A widget with two bindings calls both, in order; a toggle passes its new value.
    panel2->get<ui::Button>()->click();
    panel2->get<ui::Toggle>()->set_is_on(true);
    // No frame has run since the load, so the bindings must work at once and call their targets
    // directly. The first four entries are the button's; the last is the toggle's, whose binding
    // has no argument of its own.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"pick 3", "poke", "say hello", "note item_unlocked key bg3", "flip on"}));

    // The table's getters answer what was set.
    const TypeInfo* type = TypeRegistry::global().find("Gadget");
    // The empty sprite comes back as null, not as an empty string, so what is dumped has the form
    // the scene was written in.
    EXPECT_EQ(type->field("pictures")->dump(g), (scene::Json{"bg/bg1", nullptr, "bg/bg2"}));
    EXPECT_EQ(type->field("panel")->dump(g), "root/panel2");
    EXPECT_EQ(type->field("mood")->dump(g), "Busy");

    // Delayed calls by name use the same table.
    world.step();
    // Ten frames of 1/60 s make about 0.17 s, enough for the 0.1 s delay. The list ended with
    // "flip on" before, so a "poke" at its end can only come from this call.
    g.invoke("poke", 0.1f);
    world.run_frames(10);
    EXPECT_EQ(g.calls.back(), "poke");
}

TEST_F(SceneFileTest, PrefabInstancesTakeTheirOverridesAndReferToTheirOwnParts) {
    // The panel is given as "./slot0", relative to the prefab's root, so that each instance finds
    // its own slot. The name "row" gives way to the one an instance states.
    write("prefabs/slot_row.json", R"({"name": "row", "components": [{"type": "Gadget", "count": 1, "panel": "./slot0"}],
        "children": [
            {"name": "slot0", "components": [{"type": "Text", "text": "first"}]},
            {"name": "slot1", "active": false, "components": [{"type": "Text", "text": "second", "font_size": 30}]}]})");
    // rowA is taken as it is. rowB changes the prefab in three ways: its Gadget entry is merged
    // into the prefab's Gadget, overrides reach a part by its path inside the prefab, and children
    // adds an object.
    std::string path = write("prefabs.json", R"({"objects": [
        {"name": "canvas", "children": [
            {"prefab": "slot_row", "name": "rowA"},
            {"prefab": "slot_row", "name": "rowB", "components": [{"type": "Gadget", "title": "B"}],
             "overrides": {"slot1": {"active": true, "components": [{"type": "Text", "text": "changed"}]}},
             "children": [{"name": "extra"}]}]}]})");
    load(path);
    Gadget& a = gadget("canvas/rowA");
    Gadget& b = gadget("canvas/rowB");
    EXPECT_EQ(a.count, 1);
    // The instance's own Gadget entry names only a title, so the count of 1 from the prefab must
    // survive the merge.
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(b.title, "B");
    // Each reference ends inside its own instance; resolving it once for the prefab would make
    // both rows point at the same slot.
    EXPECT_EQ(a.panel.get(), world.find_path("canvas/rowA/slot0"));
    EXPECT_EQ(b.panel.get(), world.find_path("canvas/rowB/slot0"));
    SceneObject* a1 = world.find_path("canvas/rowA/slot1");
    SceneObject* b1 = world.find_path("canvas/rowB/slot1");
    // The changes made to rowB must not leak into the prefab that rowA is built from, so rowA's
    // slot1 stays inactive with its first text.
    EXPECT_FALSE(a1->active_self());
    EXPECT_TRUE(b1->active_self());
    EXPECT_EQ(a1->get<ui::Text>()->text(), "second");
    EXPECT_EQ(b1->get<ui::Text>()->text(), "changed");
    EXPECT_EQ(b1->get<ui::Text>()->font_size, 30) << "fields the override does not name stay";
    EXPECT_NE(world.find_path("canvas/rowB/extra"), nullptr);
    EXPECT_EQ(world.find_path("canvas/rowA/extra"), nullptr);

    // An override of a part the prefab does not have is a fault of the instance.
    std::string bad = write("bad_override.json", R"({"objects": [{"prefab": "slot_row", "name": "r", "overrides": {"slot9": {}}}]})");
    // An empty override is still a fault when its part does not exist, and the place given is the
    // instance in the scene, not the prefab's file.
    EXPECT_EQ(check(bad), (std::vector<std::string>{bad + ": objects/r/overrides/slot9: the prefab has no object at 'slot9'"}));
}

// A registered scene keeps its file read and checked between loads, and reads it again once
// the file's time or size changed.
TEST_F(SceneFileTest, ARegisteredSceneIsReadAgainOnlyWhenItsFileChanged) {
    std::string path = write("kept.json", R"({"name": "kept", "objects": [{"name": "First"}]})");
    // Registering ties index 7 to the file; the loads below go through the index, and that is
    // where the kept reading is used or dropped.
    scene::register_scene_file(world, 7, "kept", path, folders);
    // Loads the scene anew and answers the name of its first object without a parent, or an empty
    // string if there is none. The name tells which text of the file was built.
    auto loaded_root = [&] {
        world.load_scene_now(7);
        for (SceneObject* o : world.objects())
            if (!o->parent()) return o->name();
        return std::string{};
    };
    EXPECT_EQ(loaded_root(), "First");
    // Another text of the same size, the file's time put back: the kept reading is built.
    auto time = fs::last_write_time(path);
    write("kept.json", R"({"name": "kept", "objects": [{"name": "Other"}]})");
    // "First" and "Other" both have five letters, so with the time put back neither size nor time
    // shows the change. Getting "First" again proves that the kept reading was used.
    fs::last_write_time(path, time);
    EXPECT_EQ(loaded_root(), "First");
    // One letter more changes the size, which is enough even if the file system gives both writes
    // the same time.
    write("kept.json", R"({"name": "kept", "objects": [{"name": "Longer"}]})");
    EXPECT_EQ(loaded_root(), "Longer") << "a new size";
    time = fs::last_write_time(path);
    write("kept.json", R"({"name": "kept", "objects": [{"name": "Latest"}]})");
    // "Latest" is as long as "Longer", so only the time can tell them apart. It is moved on by two
    // seconds because two quick writes may otherwise get equal times.
    fs::last_write_time(path, time + std::chrono::seconds(2));
    EXPECT_EQ(loaded_root(), "Latest") << "a new time";
}

// The start reads its first scene ahead, for the pictures it shows; that scene's first load
// builds from the reading, unless the file changed since.
TEST_F(SceneFileTest, AReadingAheadIsWhatTheFirstLoadBuildsUntilTheFileChanges) {
    auto loaded_root = [&](int index) {
        world.load_scene_now(index);
        for (SceneObject* o : world.objects())
            if (!o->parent()) return o->name();
        return std::string{};
    };
    std::string path = write("ahead.json", R"({"objects": [{"name": "Early", "components": [{"type": "Image", "sprite": "ui/lock"}]}]})");
    // Reading ahead answers the same names as asking for the shown sprites, so a caller can use
    // its result to fetch the pictures.
    EXPECT_EQ(scene::read_scene_file_ahead(path, folders), scene::scene_shown_sprite_names(path, folders));
    // The same size and time, another text: what was read ahead is built.
    auto time = fs::last_write_time(path);
    write("ahead.json", R"({"objects": [{"name": "Later", "components": [{"type": "Image", "sprite": "ui/lock"}]}]})");
    fs::last_write_time(path, time);
    // Registered only after the reading ahead, which knew no world and no index: the reading has
    // to be found by its file.
    scene::register_scene_file(world, 8, "ahead", path, folders);
    EXPECT_EQ(loaded_root(8), "Early");

    // Read ahead, then changed before its load: the file as it is now.
    std::string changed = write("changed.json", R"({"objects": [{"name": "Before"}]})");
    // The returned names do not matter here; the call is made for the reading it leaves behind,
    // which the change below must make stale.
    scene::read_scene_file_ahead(changed, folders);
    time = fs::last_write_time(changed);
    write("changed.json", R"({"objects": [{"name": "Afterw"}]})");
    // "Before" and "Afterw" are equally long, so the later time is the only sign that the file has
    // changed.
    fs::last_write_time(changed, time + std::chrono::seconds(2));
    scene::register_scene_file(world, 9, "changed", changed, folders);
    EXPECT_EQ(loaded_root(9), "Afterw");
}

// The scenes of the build list share the clips they loaded: a scene loaded again, or another
// naming the same sound, takes the decoded clip rather than decoding the file once more.
TEST_F(SceneFileTest, TheListedScenesShareTheSoundClipsTheyLoaded) {
    // Both files get this same text, so the two scenes differ only in their index, name and file.
    const char* scene = R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioPlayer", "clip": "button"}]}]})";
    write("one.json", scene);
    write("two.json", scene);
    // The build list gives each scene its index, and its file names are relative to the scenes
    // folder.
    write("build.json", R"({"scenes": [{"index": 0, "name": "one", "file": "one.json"},
                                       {"index": 1, "name": "two", "file": "two.json"}]})");
    EXPECT_TRUE(scene::register_scene_files(world, folders).empty());
    // Each call replaces the current scene, so the Speaker found belongs to the scene just loaded,
    // although both scenes use that name.
    auto clip_of = [&](int index) {
        world.load_scene_now(index);
        SceneObject* speaker = world.find("Speaker");
        EXPECT_NE(speaker, nullptr);
        return speaker ? speaker->get<AudioPlayer>()->clip() : nullptr;
    };
    AudioClipRef first = clip_of(0);
    // Stops the test if there is no clip, as the next line reads its duration, or if no audio
    // device was opened.
    ASSERT_TRUE(first && first->device()) << "the dummy audio driver opens a mixer";
    EXPECT_GT(first->duration(), 0.0);
    EXPECT_EQ(clip_of(0), first) << "the same scene again";
    EXPECT_EQ(clip_of(1), first) << "another scene of the list";
}

TEST_F(SceneFileTest, TheGameShipsNoBrokenSceneFile) {
    // The game's own folders instead of the fixture's, so the files checked are the ones in the
    // source tree.
    scene::AssetFolders game_folders{LACQ_SOURCE_ASSETS, std::string(LACQ_BUILD_ASSETS) + "/sounds"};
    std::vector<scene::SceneError> errors = scene::check_scene_files(game_folders);
    for (auto& e : errors) ADD_FAILURE() << e.line();
    std::vector<scene::SceneError> build_errors;
    // A lower bound, so that adding a scene does not break the test, while an empty or unreadable
    // list does.
    EXPECT_GE(scene::read_build_list(game_folders, build_errors).size(), 6u);
}

// What a scene's first frame may show is what objects active in the hierarchy name; a picture
// only hidden objects name waits (a hidden object hides its children, whatever their own flag).
TEST_F(SceneFileTest, TheShownPicturesAreThoseOfObjectsActiveInTheHierarchy) {
    // "inside" and "again" are active by their own flag but hidden by their panel. bg/bg1 is named
    // by a shown object and by a hidden one, and the shown one decides.
    std::string path = write("shown.json", R"({"objects": [
        {"name": "canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "back", "components": [{"type": "Image", "sprite": "bg/bg1"}]},
          {"name": "panel", "active": false, "components": [{"type": "Image", "sprite": "panel/popup"}], "children": [
            {"name": "inside", "components": [{"type": "Image", "sprite": "ui/lock"}]},
            {"name": "again", "components": [{"type": "Image", "sprite": "bg/bg1"}]}]},
          {"name": "gadget", "components": [{"type": "Gadget", "pictures": ["ui/star_empty", "ui/star_filled"]}]}]}]})");
    // Each name comes once although bg/bg1 is used twice. The stars show that sprite fields of
    // other components count too, not only those of an Image.
    EXPECT_EQ(scene::scene_shown_sprite_names(path, folders),
              (std::vector<std::string>{"bg/bg1", "ui/star_empty", "ui/star_filled"}));
    // The full list ignores the active flags, so it adds the panel's picture and the lock inside
    // it.
    EXPECT_EQ(scene::scene_sprite_names(path, folders),
              (std::vector<std::string>{"bg/bg1", "panel/popup", "ui/lock", "ui/star_empty", "ui/star_filled"}));
}

// References and subscriptions that outlive their targets.
TEST(RefTest, AReferenceReadsEmptyOnceItsTargetIsDestroyed) {
    World world;
    SceneObject& panel = world.create("panel");
    ui::Text& text = panel.add<ui::Text>();
    Ref<SceneObject> to_object = &panel;
    Ref<ui::Text> to_component = &text;
    EXPECT_EQ(to_object.get(), &panel);
    EXPECT_EQ(to_component.get(), &text);
    world.destroy(panel);
    // destroy leaves the removal to the frame, so a step has to run before the references are
    // expected to be empty. The plain references panel and text must not be used after it.
    world.step();
    // The reference to the component empties together with the one to its object, though only the
    // object was destroyed.
    EXPECT_EQ(to_object.get(), nullptr);
    EXPECT_EQ(to_component.get(), nullptr);
    EXPECT_FALSE(to_component);

    SceneObject& other = world.create("other");
    Ref<SceneObject> immediate = &other;
    world.destroy_immediate(other);
    EXPECT_FALSE(immediate) << "gone at once, though its memory lasts until the end of the frame";
}

TEST(RefTest, ASubscriptionEndsWithItsOwner) {
    World world;
    Event<int> event;
    std::vector<std::string> heard;
    SceneObject& listener = world.create("listener");
    SceneObject& stays = world.create("stays");
    // The first argument is the owner whose life bounds the subscription. The handlers capture the
    // local list by reference, so the list must outlive the last raise.
    event.subscribe(listener, [&](int v) { heard.push_back("listener " + std::to_string(v)); });
    event.subscribe(stays, [&](int v) { heard.push_back("stays " + std::to_string(v)); });
    event.raise(1);
    world.destroy_immediate(listener);
    event.raise(2);
    // Within one raise the handlers run in the order they subscribed; the second raise reaches
    // only the owner that is left.
    EXPECT_EQ(heard, (std::vector<std::string>{"listener 1", "stays 1", "stays 2"}));
    // The ended subscription is removed from the event, not merely passed over when it is raised.
    EXPECT_EQ(event.subscriber_count(), 1u);
}

TEST(RefTest, AToggleGroupForgetsADestroyedToggle) {
    World world;
    SceneObject& group_object = world.create("group");
    ui::ToggleGroup& group = group_object.add<ui::ToggleGroup>();
    std::vector<ui::Toggle*> toggles;
    for (const char* name : {"t0", "t1", "t2"}) {
        ui::Toggle& t = world.create(name, &group_object).add<ui::Toggle>();
        // The group is set in code here, where a scene file would give it as a reference.
        t.group = &group;
        toggles.push_back(&t);
    }
    toggles[0]->set_is_on(true);
    // Destroyed while the group still has work to do. The test's own list keeps its old pointer at
    // index 1, so only indices 0 and 2 may be used from here on.
    world.destroy_immediate(toggles[1]->object());
    toggles[2]->set_is_on(true);  // walks the group past the destroyed toggle
    // Turning one toggle of a group on turns the others off, which is why the group has to visit
    // its members.
    EXPECT_FALSE(toggles[0]->is_on());
    // Three toggles joined and one was destroyed, so two entries remain.
    EXPECT_EQ(group.toggles.size(), 2u);
}

}  // namespace
}  // namespace lacq
