#include "game/scenes/scenes.h"

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/painting/scratch_demo.h"
#include "game/scenes/driver_fixture.h"
#include "game/scenes/ui_builder.h"
#include "game/shell/MusicManager.h"
#include "game/shell/PersistentRoot.h"
#include "game/shell/SoundManager.h"

namespace lacq::game {
namespace {

void build_placeholder_screen(World& world, const std::string& title, int next_scene);

// The splash scene carries the persistent singletons, so they are live from the first frame.
void build_splash(World& world) {
    world.create("PersistentRoot").add<PersistentRoot>();

    // The sounds are made by the build; an installed game carries them in its assets folder.
    std::string installed = world.application().data_path() + "/sounds/";
    auto clip = [&installed](const char* file) {
        std::string path = installed + file;
        if (!std::filesystem::is_regular_file(path)) path = std::string(LACQ_BUILD_ASSETS "/sounds/") + file;
        return AudioClip::load(path);
    };

    SceneObject& music = world.create("MusicManager");
    music.add<AudioPlayer>();
    MusicManager& songs = music.add<MusicManager>();
    songs.songs = {clip("music_background.ogg"), clip("music_stopwatch.ogg")};
    songs.currentSong = 0;

    SceneObject& sound = world.create("SoundManager");
    sound.add<AudioPlayer>();
    SoundManager& effects = sound.add<SoundManager>();
    effects.camerasound = clip("camera.wav");
    effects.ButtonSound = clip("button.wav");
    effects.FootSteps = {clip("footstep0.wav"), clip("footstep1.wav"), clip("footstep2.wav"),
                         clip("footstep3.wav")};
    effects.WalkingFootSteps = {clip("walk0.wav"), clip("walk1.wav"), clip("walk2.wav"),
                                clip("walk3.wav")};
    effects.objectsound = clip("object.wav");
    effects.Achievement = clip("achievement.wav");
    effects.locksound = clip("lock.wav");

    world.create("SplashRoot");
    build_placeholder_screen(world, "Lacqueria", kPreLoadingScene);
}

// Scenes still to be filled in: each has a root object named after it, so flows and tests
// can tell which scene is on, and a screen with its name and a button on to the next one.
void build_placeholder_screen(World& world, const std::string& title, int next_scene) {
    SceneObject& canvas = make_canvas(world, "PlaceholderCanvas");
    make_backdrop(world, canvas, "Background", "bg/bg" + std::to_string(next_scene % 6));
    ui::Text& heading = make_text(world, canvas, "Title", title, {0.5f, 0.75f}, {900, 200}, 96);
    heading.bold = true;
    heading.color = {0.42f, 0.22f, 0.5f, 1};
    ui::Text& count = make_text(world, canvas, "Clicks", "Tap the button", {0.5f, 0.3f}, {900, 120}, 56);
    count.color = {0.35f, 0.2f, 0.45f, 1};
    SceneObject* count_object = &count.object();
    auto clicks = std::make_shared<int>(0);
    make_button(world, canvas, "nextbtn", "ui/btn_play", {0.5f, 0.45f}, {360, 360}, [&world, count_object, clicks, next_scene] {
        ++*clicks;
        count_object->get<ui::Text>()->set_text("Clicked " + std::to_string(*clicks) + (*clicks == 1 ? " time" : " times"));
        if (*clicks >= 2) world.load_scene(next_scene);
    });
}

SceneBuilder placeholder(const char* root_name, const char* title, int next_scene) {
    return [root_name, title, next_scene](World& world) {
        world.create(root_name);
        build_placeholder_screen(world, title, next_scene);
    };
}

}  // namespace

void register_scenes(World& world) {
    world.register_scene(kSplashScene, "splash", build_splash);
    world.register_scene(kPreLoadingScene, "preloading", placeholder("PreLoadingRoot", "Loading", kMainMenuScene));
    world.register_scene(kMainMenuScene, "mainmenu", placeholder("MainMenuRoot", "Main menu", kMakeoverScene));
    world.register_scene(kMakeoverScene, "makeover", placeholder("MakeoverRoot", "Makeover", kSplashScene));
    world.register_scene(kTransitScene, "transit", placeholder("TransitRoot", "Transit", kPreLoadingScene));
    world.register_scene(kScratchDemoScene, "scratchdemo", build_scratch_demo_scene);
    world.register_scene(kDriverFixtureScene, "driverfixture", build_driver_fixture);
}

}  // namespace lacq::game
