// The picture cache on a real GL screen of 540x960: pictures rasterised at the screen's scale
// draw as the full-size ones do, decoding runs on the worker threads (or on the main thread
// without them) while every upload happens on the main thread, the cache survives scene loads,
// a scene warms the pictures of the scenes to come, pictures for later (a warm-up's, hidden
// objects') wait out the frame on its way, and a broken picture shows the checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/graphics_device.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_library.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/sprite_warmup.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/scenes/types.h"
#include "tests/render/gl_fixture.h"
#include "tests/support/frame_keeper.h"
#include "tests/support/host_fixture.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;

// The game's own pictures, which the tests only read. Tests that need extra, broken or vanishing
// files write them to the temporary folder instead.
const std::string kSprites = std::string(LACQ_SOURCE_ASSETS) + "/sprites";

// Which threads decoded and uploaded which pictures.
struct ThreadLog {
    // The callbacks run on whichever thread does the work, so workers and the main thread may add
    // entries at the same moment. Tests that read the lists directly do so once the pictures they
    // check have gone through.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> decoded, uploaded;
    // Both callbacks keep a pointer to this log, so it has to outlive the library it observes. The
    // tests declare the log before the library, which makes it the later of the two to be
    // destroyed.
    SpriteLibrary::Observer observer() {
        return {[this](const std::string& name) {
                    std::lock_guard lock(mutex);
                    decoded.emplace_back(name, std::this_thread::get_id());
                },
                [this](const std::string& name) {
                    std::lock_guard lock(mutex);
                    uploaded.emplace_back(name, std::this_thread::get_id());
                }};
    }
    // Takes the lock because tests also call this while workers may still be adding entries.
    size_t decodes() {
        std::lock_guard lock(mutex);
        return decoded.size();
    }
};

class SpriteLibraryTest : public test::HostTest {
protected:
    // One host serves the whole suite. Its screen is half of the 1080x1920 layout size in both
    // directions, which is why 0.5 is the usual scale in the tests below.
    static void SetUpTestSuite() { open_host(540, 960); }
    void SetUp() override {
        // The base set-up comes first, since the lines after it use the world and the renderer
        // that the base class supplies.
        HostTest::SetUp();
        game::register_types();
        keeper.render = &render();
        // As a system of the world the keeper takes part in each step, so keeper.frame holds the
        // picture of the latest one. A test that resets the world has to add it again.
        world->add_system(keeper);
    }

    // A sprites folder of `n` distinct pictures, copies of the game's nails, thumbnails and a
    // background, named p0 ... p<n-1>.
    std::vector<std::string> copies(int n) {
        // The five sources are used in turn, so p5 is the same drawing as p0 under another name.
        // The library goes by name and still treats them as separate pictures.
        const char* sources[] = {"simplenail/simplenail1", "thumb/bg2", "nail_des/nail_des3", "ui/lock", "bg/bg4"};
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            std::string name = "p" + std::to_string(i);
            // copy_file fails if the target exists, so a test can call this helper only once for
            // its folder.
            fs::copy_file(kSprites + "/" + sources[i % 5] + ".svg", dir.file(name + ".svg"));
            names.push_back(name);
        }
        return names;
    }

    // An overlay canvas with one image of `size` layout units at the centre.
    ui::Image& centred_image(Vec2 size) {
        SceneObject& canvas = world->create("Canvas");
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>();
        SceneObject& picture = world->create("Picture", &canvas);
        picture.add<ui::RectTransform>().set_fixed({0.5f, 0.5f}, size);
        return picture.add<ui::Image>();
    }

    test::TempDir dir;
    test::FrameKeeper keeper;
};

TEST_F(SpriteLibraryTest, TheScreenScaleIsTheCanvasScaleRoundedUpToAnEighth) {
    struct Case {
        int width, height;
        float scale;
    };
    // 720x1280 is 0.667 of the layout, or 5.33 eighths, which rounds up to 6/8 = 0.75. 1080x960
    // has ratios of 1 and 0.5 and takes 0.5. 100x100 comes to about 0.05 and gets the smallest
    // step, 0.125, while 20000x40000 would be over 18 and stops at 4.
    const Case cases[] = {{540, 960, 0.5f},   {1080, 1920, 1.0f}, {720, 1280, 0.75f},  {1080, 960, 0.5f},
                          {2160, 3840, 2.0f}, {100, 100, 0.125f}, {20000, 40000, 4.0f}};
    // The leading 0 asks for no worker threads, as this test only does arithmetic; the size after
    // it is the layout the screen is measured against.
    SpriteLibrary library(dir.path().string(), {0, {1080, 1920}});
    for (const Case& c : cases) {
        library.set_screen_size(c.width, c.height);
        EXPECT_FLOAT_EQ(library.screen_scale(), c.scale) << c.width << "x" << c.height;
    }
    library.set_screen_size(0, 0);  // a minimised window keeps what it had
    // The 4 was left by the last row of the table, so this expectation depends on the order of the
    // cases.
    EXPECT_FLOAT_EQ(library.screen_scale(), 4.0f);
    // The host's library measures this suite's 540x960 screen.
    EXPECT_FLOAT_EQ(sprites().screen_scale(), 0.5f);
}

TEST_F(SpriteLibraryTest, AQuarterOfThePixelsKeepsTheWorldSizeAndDrawsTheSame) {
    Sprite full = sprites().get("simplenail/simplenail2");
    Sprite small = sprites().get_for_screen("simplenail/simplenail2");
    ASSERT_TRUE(full.valid() && small.valid());
    EXPECT_EQ(full.texture->width(), 200);
    EXPECT_EQ(full.texture->height(), 320);
    EXPECT_EQ(small.texture->width(), 100);
    EXPECT_EQ(small.texture->height(), 160);
    EXPECT_EQ(small.name, full.name);
    EXPECT_EQ(small.rect.width, 100);
    // Half as many pixels across the same world width means that the small sprite's pixels per
    // unit shrank along with its picture.
    EXPECT_FLOAT_EQ(small.world_size().x, full.world_size().x);
    EXPECT_FLOAT_EQ(small.world_size().y, full.world_size().y);

    // A sprite renderer keeps its bounds.
    SceneObject& holder = world->create("Holder");
    auto& renderer = holder.add<SpriteRenderer>();
    renderer.sprite = full;
    Vec3 full_bounds = renderer.bounds().size();
    renderer.sprite = small;
    EXPECT_FLOAT_EQ(renderer.bounds().size().x, full_bounds.x);
    EXPECT_FLOAT_EQ(renderer.bounds().size().y, full_bounds.y);
    // Hidden so that the holder cannot draw into the two frames compared below.
    holder.set_active(false);

    // On screen the 200x320 layout rectangle covers 100x160 pixels: the full picture shrunk by
    // the sampler and the small one drawn texel for texel come out alike.
    ui::Image& image = centred_image({200, 320});
    image.sprite = full;
    world->step();
    Image with_full = keeper.frame;
    image.sprite = small;
    world->step();
    Image with_small = keeper.frame;

    long total = 0, far_off = 0, covered = 0;
    // At scale 0.5 the rectangle is 100x160 pixels around the screen centre (270, 480), which
    // gives x from 220 to 319 and y from 400 to 559.
    for (int y = 400; y < 560; ++y)
        for (int x = 220; x < 320; ++x) {
            Color32 a = with_full.pixel(x, y), b = with_small.pixel(x, y);
            // The distance between two pixels is that of their most different colour channel, so a
            // shift in one channel is not averaged away by the others.
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += d;
            far_off += d > 40;
            covered += a.a > 0 && (a.r | a.g | a.b) != 0;
        }
    const long pixels = 100 * 160;
    // Guards the two checks after it: a pair of empty frames would match perfectly. Of 16000
    // pixels more than 5333 must show something, and fewer than 160 may differ by more than 40.
    EXPECT_GT(covered, pixels / 3) << "the nail should cover much of its rectangle";
    EXPECT_LT(static_cast<double>(total) / pixels, 3.0) << "mean difference per pixel";
    EXPECT_LT(far_off, pixels / 100) << "pixels far apart (edges only)";
}

TEST_F(SpriteLibraryTest, TheCacheHandsOutTheSameTextureAcrossASceneLoad) {
    std::string scene = dir.file("two_pictures.json");
    std::ofstream(scene) << R"({"name": "two", "objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Back", "rect": {"stretch": 0}, "components": [{"type": "Image", "sprite": "bg/bg3"}]},
          {"name": "Badge", "rect": {"size": [96, 96]}, "components": [{"type": "Image", "sprite": "ui/lock"}]}]}]})";
    scene::AssetFolders folders{LACQ_SOURCE_ASSETS, LACQ_BUILD_ASSETS "/sounds"};
    // One file registered under two indices gives two scenes that ask for the same pictures, so
    // any difference in textures comes from the load itself.
    scene::register_scene_file(*world, 0, "first", scene, folders);
    scene::register_scene_file(*world, 1, "second", scene, folders);
    // Collects plain pointers, so the test itself keeps no texture alive across the scene change.
    auto textures = [&] {
        std::vector<const Texture*> out;
        for (const char* path : {"Canvas/Back", "Canvas/Badge"})
            out.push_back(world->find_path(path)->get<ui::Image>()->sprite.texture.get());
        return out;
    };
    world->load_scene_now(0);
    std::vector<const Texture*> first = textures();
    ASSERT_NE(first[0], nullptr);
    EXPECT_EQ(first[0]->width(), 540);  // the background at this screen's scale
    world->step();
    world->load_scene(1);
    world->step();
    EXPECT_EQ(world->scene_index(), 1);
    EXPECT_EQ(textures(), first);
    EXPECT_EQ(sprites().get_for_screen("ui/lock").texture.get(), first[1]);
}

TEST_F(SpriteLibraryTest, WorkersDecodeAndOnlyTheMainThreadUploads) {
    std::vector<std::string> names = copies(40);
    const std::thread::id main = std::this_thread::get_id();
    // With decoding threads, and without any (the same-thread fallback).
    for (int workers : {3, 0}) {
        SCOPED_TRACE(workers);
        ThreadLog threads;
        SpriteLibrary library(dir.path().string(), {workers, {1080, 1920}});
        library.set_observer(threads.observer());
        // Gives the library the world's main-thread queue, through which finished pictures reach
        // the upload as the world steps.
        library.attach_main_thread(&world->main_thread());
        library.warm(names, 0.5f);
        if (workers > 0) {
            // Idle means that the workers have finished decoding. The uploads are still waiting
            // for a step, so the cache is empty here.
            library.wait_idle();
            EXPECT_EQ(threads.decodes(), names.size());
            EXPECT_EQ(library.cached_count(), 0u) << "nothing is uploaded before the main thread's queue runs";
        }
        // The limit of 200 frames turns a picture that never arrives into a failed check instead
        // of an endless loop.
        for (int frame = 0; frame < 200 && library.cached_count() < names.size(); ++frame) world->step();
        EXPECT_EQ(library.cached_count(), names.size());
        // These calls must be answered from the cache: the decode count checked next is still one
        // per picture after them.
        for (const std::string& name : names) EXPECT_FALSE(library.get(name, 0.5f).texture->is_placeholder());
        EXPECT_EQ(threads.decodes(), names.size()) << "every picture decoded once";
        ASSERT_EQ(threads.uploaded.size(), names.size());
        for (const auto& [name, id] : threads.uploaded) EXPECT_EQ(id, main) << name << " uploaded off the main thread";
        size_t on_main = std::count_if(threads.decoded.begin(), threads.decoded.end(),
                                       [&](const auto& d) { return d.second == main; });
        if (workers > 0) EXPECT_EQ(on_main, 0u) << "warmed pictures are decoded by the workers";
        else EXPECT_EQ(on_main, names.size());
        // The world outlives this turn of the loop but the library does not, so it lets go of the
        // queue first.
        library.attach_main_thread(nullptr);
    }
}

// A get() of a picture a worker is decoding waits for it, but not for ever: a worker far
// later than the wait allows leaves the picture to be decoded on the spot, and its own result
// goes when it comes.
TEST_F(SpriteLibraryTest, AWorkerThatIsLateLeavesThePictureToTheMainThread) {
    std::vector<std::string> names = copies(1);
    // One worker, and a get() that waits at most 50 ms for it.
    SpriteLibrary::Options options{1, {1080, 1920}, std::chrono::milliseconds(50)};
    SpriteLibrary library(dir.path().string(), options);
    // Two signals set the order: worker_in tells the test that the worker has the picture, and
    // gate keeps it there until the test is done with the main thread's part.
    std::promise<void> gate, worker_in;
    std::shared_future<void> open = gate.get_future().share();
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<int> on_main{0};
    library.set_observer({[&](const std::string&) {
                              if (std::this_thread::get_id() == main) {
                                  ++on_main;
                                  return;
                              }
                              // A promise can be set only once; with a single picture and a single
                              // worker this line runs once.
                              worker_in.set_value();
                              open.wait();  // the worker is held after decoding, before handing over
                          },
                          {}});
    library.warm(names, 0.5f);
    // Without this wait get() might run before the worker had taken the picture, and then there
    // would be no late worker to test.
    worker_in.get_future().wait();
    // Keeps the expected warning off the console; the log still records it, which the line count
    // below relies on.
    Log::set_stderr_enabled(false);
    size_t first_line = Log::line_count();
    Sprite sprite = library.get(names[0], 0.5f);
    Log::set_stderr_enabled(true);
    EXPECT_FALSE(sprite.texture->is_placeholder());
    EXPECT_EQ(on_main.load(), 1) << "decoded here once the wait ran out";
    std::vector<std::string> lines = Log::lines_since(first_line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("decoding it here"), std::string::npos) << lines[0];
    // The worker has to be let go before wait_idle(), which would otherwise wait for a picture
    // that is still held.
    gate.set_value();
    library.wait_idle();
    EXPECT_EQ(library.in_flight(), 0u);
    EXPECT_EQ(library.upload_ready(), 0u) << "the late result is dropped, not uploaded again";
    // Same texture as before: the worker's late copy did not replace the one already handed out.
    EXPECT_EQ(library.get(names[0], 0.5f).texture, sprite.texture);
}

// Once the game is ending, the queued pictures are dropped and the threads take no more; one
// still asked for is decoded where it is wanted.
TEST_F(SpriteLibraryTest, AfterStopDecodingTheThreadsTakeNoMorePictures) {
    std::vector<std::string> names = copies(12);
    const std::thread::id main = std::this_thread::get_id();
    ThreadLog threads;
    SpriteLibrary library(dir.path().string(), {2, {1080, 1920}});
    library.set_observer(threads.observer());
    library.stop_decoding();
    library.warm(names, 0.5f);
    // Time for a thread to pick up a picture if the stop had not reached it; the check after it
    // would mean little without the pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(threads.decodes(), 0u) << "nothing decoded on the threads after the stop";
    Sprite one = library.get(names[3], 0.5f);
    ASSERT_TRUE(one.texture);
    EXPECT_FALSE(one.texture->is_placeholder());
    ASSERT_EQ(threads.decodes(), 1u);
    // The only entry in the log is the get() above, so the first one tells which thread decoded
    // it.
    EXPECT_EQ(threads.decoded[0].second, main);
}

// Pictures for later wait out a whole frame after they were asked for: nobody decodes them
// before the second frame has begun, unless a get() needs one now.
TEST_F(SpriteLibraryTest, PicturesWarmedForLaterWaitOutAWholeFrame) {
    std::vector<std::string> names = copies(6);
    for (int workers : {2, 0}) {
        SCOPED_TRACE(workers);
        ThreadLog threads;
        SpriteLibrary library(dir.path().string(), {workers, {1080, 1920}});
        library.set_observer(threads.observer());
        library.attach_main_thread(&world->main_thread());
        library.warm(names, 0.5f, SpriteLibrary::When::Later);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(threads.decodes(), 0u) << "decoded while the frame was on its way";
        // A picture counts as in flight from the moment it is asked for, even while nobody may
        // start on it yet.
        EXPECT_EQ(library.in_flight(), names.size());
        EXPECT_FALSE(library.get(names[0], 0.5f).texture->is_placeholder()) << "needed now: decoded on the spot";
        // Only the picture asked for was pulled forward; the other five go on waiting.
        EXPECT_EQ(threads.decodes(), 1u);
        world->step();  // the frame on its way when they were asked for
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(threads.decodes(), 1u) << "decoded during the frame they were to wait out";

        // A limit by the clock rather than by frames, since workers need real time. The 1 ms pause
        // in each turn leaves them room to run.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (library.cached_count() < names.size() && std::chrono::steady_clock::now() < until) {
            world->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(library.cached_count(), names.size());
        EXPECT_EQ(threads.decodes(), names.size()) << "every picture decoded once";
        size_t on_main = std::count_if(threads.decoded.begin(), threads.decoded.end(),
                                       [](const auto& d) { return d.second == std::this_thread::get_id(); });
        // With workers the main thread decoded only p0, for the get() above. Without them all six
        // fell to it.
        EXPECT_EQ(on_main, workers > 0 ? 1u : names.size());
        library.attach_main_thread(nullptr);
    }
}

// An object built hidden gets a sprite of the right size at once and its picture once the
// scene's first frame is on the screen; shown before, on or after that, it draws exactly what
// a picture decoded beforehand draws.
TEST_F(SpriteLibraryTest, AHiddenObjectsPictureComesAfterTheFirstFrameAndDrawsTheSame) {
    std::string scene = dir.file("hidden.json");
    // Badge is visible from the start, while Back sits in an inactive panel that covers the whole
    // canvas. One load thus holds a picture needed now and one that can wait.
    std::ofstream(scene) << R"({"name": "hidden", "objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Badge", "rect": {"size": [96, 96]}, "components": [{"type": "Image", "sprite": "ui/lock"}]},
          {"name": "Panel", "active": false, "rect": {"stretch": 0}, "children": [
            {"name": "Back", "rect": {"stretch": 0}, "components": [{"type": "Image", "sprite": "bg/bg3"}]}]}]}]})";
    ThreadLog threads;
    // The scene on a fresh world and library; the frame that first shows the panel, shown
    // after `frames` frames.
    auto show_panel_after = [&](SpriteLibrary& library, int frames, const std::function<void()>& loaded) {
        // Each run gets a new world, so nothing built or shown by the run before reaches its
        // frame.
        world = &host().reset_world();
        world->add_system(keeper);
        library.set_observer(threads.observer());
        library.attach_main_thread(&world->main_thread());
        world->provide(library);
        scene::register_scene_file(*world, 0, "hidden", scene, {LACQ_SOURCE_ASSETS, LACQ_BUILD_ASSETS "/sounds"});
        world->load_scene_now(0);
        // Runs between the load and the first step, the one moment when the hidden picture must
        // still be pending.
        loaded();
        for (int i = 0; i < frames; ++i) {
            world->step();
            // Real time for the workers. After the first frame it would expose a decode that began
            // too early; after later ones it lets the picture arrive before the panel is shown.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (i == 0) {
                EXPECT_EQ(threads.decodes(), 0u) << "a hidden picture decoded during the first frame";
            }
        }
        world->find_path("Canvas/Panel")->set_active(true);
        // With 0 frames before it, this is the world's first step and the picture is still
        // pending, so it has to be finished in time for this very frame.
        world->step();
        library.attach_main_thread(nullptr);
        return keeper.frame;
    };

    SpriteLibrary beforehand(kSprites, {2, {1080, 1920}});
    beforehand.set_screen_size(540, 960);
    const Sprite expected = beforehand.get_for_screen("bg/bg3");
    // Both pictures are decoded before the observer is attached, so the reference run also passes
    // the check for no decodes in the first frame.
    beforehand.get_for_screen("ui/lock");
    const Image reference = show_panel_after(beforehand, 1, [] {});

    // 0 shows the panel in the very first frame, 1 right after it, and 3 once the waiting is over
    // and the workers have had time to deliver.
    for (int frames : {0, 1, 3}) {
        SCOPED_TRACE(frames);
        SpriteLibrary library(kSprites, {2, {1080, 1920}});
        Sprite back;
        const Image seen = show_panel_after(library, frames, [&] {
            back = world->find_path("Canvas/Panel/Back")->get<ui::Image>()->sprite;
            // A failed ASSERT returns from this lambda only; the frames and checks after it still
            // run.
            ASSERT_TRUE(back.texture);
            // Pending but already of the final size, so layout and bounds do not change when the
            // pixels come.
            EXPECT_TRUE(back.texture->is_pending());
            EXPECT_EQ(back.texture->width(), expected.texture->width());
            EXPECT_EQ(back.texture->height(), expected.texture->height());
            EXPECT_EQ(back.pixels_per_unit, expected.pixels_per_unit);
            EXPECT_FALSE(world->find_path("Canvas/Badge")->get<ui::Image>()->sprite.texture->is_pending());
            std::lock_guard lock(threads.mutex);
            // Removing the badge's entry leaves a log in which any decode belongs to the hidden
            // picture. Both the first-frame check and the final count of one need that.
            threads.decoded.clear();  // the shown badge's
        });
        long differing = 0;
        // Compares pixels exactly, with no tolerance, because both pictures were rasterised at the
        // same scale.
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) differing += !(seen.pixel(x, y) == reference.pixel(x, y));
        EXPECT_EQ(differing, 0) << "pixels unlike those of the picture decoded beforehand";
        EXPECT_FALSE(back.texture->is_pending());
        EXPECT_EQ(threads.decodes(), 1u) << "the hidden picture, once";
        // The world was given this library and has objects using its textures, so it is replaced
        // while the library still exists.
        world = &host().reset_world();
    }
}

TEST_F(SpriteLibraryTest, ASceneBuildTakesItsPicturesFromTheWorkers) {
    // Every thumbnail of the catalogue, in a scene of their own, through a cold library.
    std::string objects;
    std::vector<std::string> thumbs;
    for (const auto& entry : fs::directory_iterator(kSprites + "/thumb"))
        if (entry.path().extension() == ".svg") thumbs.push_back("thumb/" + entry.path().stem().string());
    // A directory is listed in no fixed order. Sorting makes the names t0, t1 and so on stand for
    // the same thumbnails on each run.
    std::sort(thumbs.begin(), thumbs.end());
    for (size_t i = 0; i < thumbs.size(); ++i)
        objects += std::string(i ? "," : "") + R"({"name": "t)" + std::to_string(i) +
                   R"(", "rect": {"size": [160, 160]}, "components": [{"type": "Image", "sprite": ")" + thumbs[i] + "\"}]}";
    std::string scene = dir.file("thumbs.json");
    std::ofstream(scene) << R"({"name": "thumbs", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)"
                         << objects << "]}]}";

    ThreadLog threads;
    SpriteLibrary library(kSprites, {2, {1080, 1920}});
    library.set_observer(threads.observer());
    world->provide(library);
    scene::register_scene_file(*world, 0, "thumbs", scene, {LACQ_SOURCE_ASSETS, LACQ_BUILD_ASSETS "/sounds"});
    world->load_scene_now(0);

    const std::thread::id main = std::this_thread::get_id();
    // No step has run since the load, so load_scene_now returns only once each picture is decoded
    // and uploaded.
    EXPECT_EQ(threads.decodes(), thumbs.size());
    EXPECT_EQ(threads.uploaded.size(), thumbs.size());
    for (const auto& [name, id] : threads.uploaded) EXPECT_EQ(id, main) << name;
    // Asks for at least one decode off the main thread, not for all of them, as the main thread
    // may take some itself.
    EXPECT_TRUE(std::any_of(threads.decoded.begin(), threads.decoded.end(), [&](const auto& d) { return d.second != main; }));
    for (size_t i = 0; i < thumbs.size(); ++i) {
        const Sprite& s = world->find_path("Canvas/t" + std::to_string(i))->get<ui::Image>()->sprite;
        ASSERT_TRUE(s.valid()) << thumbs[i];
        // A thumbnail is 160 pixels wide at full size, so 80 shows that the build asked for the
        // screen's scale.
        EXPECT_EQ(s.texture->width(), 80) << thumbs[i];
    }
    world->step();
    world->load_scene_now(0);  // the destroyed world's textures go; the library's stay
    world->step();
}

TEST_F(SpriteLibraryTest, AWarmupAsksForTheNextScenesPictures) {
    ThreadLog threads;
    SpriteLibrary library(kSprites, {2, {1080, 1920}});
    library.set_observer(threads.observer());
    library.set_screen_size(540, 960);
    library.attach_main_thread(&world->main_thread());
    world->provide(library);

    auto& warmup = world->create("Warmup").add<scene::SpriteWarmup>();
    warmup.scenes = {5, 42};  // the scratch demo, and a scene the build list lacks
    // Neither bg/bg1 nor color/color4 is listed here, so finding them among the requests below
    // shows that the scene's own file was read.
    warmup.sprites = {"ui/lock", "nail/nail0"};
    size_t first = Log::line_count();
    world->step();
    EXPECT_EQ(warmup.requested(), 0) << "the first frame waits for no scene file";
    world->step();
    EXPECT_EQ(warmup.requested(), 4);  // bg/bg1, color/color4, nail/nail0 and ui/lock
    std::string log = log_since(first);
    // The unknown scene costs a log line and nothing more: the pictures of scene 5 and of the list
    // were still requested.
    EXPECT_NE(log.find("no scene 42"), std::string::npos) << log;
    library.wait_idle();
    // The workers are done after wait_idle(), but the uploads need one more step on the main
    // thread before the cache holds the pictures.
    world->step();
    for (const char* name : {"bg/bg1", "color/color4", "nail/nail0", "ui/lock"})
        EXPECT_TRUE(library.is_cached(name, 0.5f)) << name;
    size_t decodes = threads.decodes();
    EXPECT_EQ(library.get_for_screen("bg/bg1").texture->width(), 540);
    EXPECT_EQ(threads.decodes(), decodes) << "a warmed picture is not decoded again";
    library.attach_main_thread(nullptr);
}

TEST_F(SpriteLibraryTest, AResizeRasterisesAgainAndLetsGoOfTheOldScale) {
    std::vector<std::string> names = copies(1);
    SpriteLibrary library(dir.path().string(), {1, {1080, 1920}});
    library.set_screen_size(540, 960);
    Sprite kept = library.get_for_screen(names[0]);  // a picture still on screen
    EXPECT_EQ(kept.texture->width(), 100);
    // 550/1080 is about 0.509, or 4.07 eighths, which rounds up to 5/8 = 0.625. The nail is 200
    // pixels wide at full size, so it comes out 125 wide.
    library.set_screen_size(550, 970);  // a little larger: the next eighth up
    Sprite larger = library.get_for_screen(names[0]);
    EXPECT_EQ(larger.texture->width(), 125);
    // Drops the last sprite held at 0.625 before the next resize, while kept goes on holding the
    // one at 0.5. That difference decides which of the two stays cached.
    larger = {};
    library.set_screen_size(1080, 1920);
    EXPECT_EQ(library.get_for_screen(names[0]).texture->width(), 200);
    EXPECT_TRUE(library.is_cached(names[0], 0.5f)) << "still held, so still cached";
    EXPECT_FALSE(library.is_cached(names[0], 0.625f)) << "nothing holds it: let go";
    EXPECT_EQ(library.get(names[0], 0.5f).texture, kept.texture);
}

TEST_F(SpriteLibraryTest, ABrokenOrMissingPictureIsTheCheckerWithOneLogLine) {
    std::ofstream(dir.file("garbage.svg")) << "this is not a drawing";
    // Only the eight signature bytes of a PNG, so the file is recognised by its start but holds no
    // image.
    std::ofstream(dir.file("truncated.png")) << "\x89PNG\r\n\x1a\n";
    std::ofstream(dir.file("empty.svg")) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"></svg>)";
    // Three unreadable files, one that does not exist, and two names that lead out of the sprites
    // folder. All six must end the same way.
    const char* names[] = {"garbage", "truncated", "empty", "nowhere", "../sprites/escape", "/etc/passwd"};
    for (int workers : {2, 0}) {
        SCOPED_TRACE(workers);
        test::QuietLog quiet;
        SpriteLibrary library(dir.path().string(), {workers, {1080, 1920}});
        size_t first = Log::line_count();
        library.warm({std::begin(names), std::end(names)}, 0.5f);
        library.wait_idle();
        for (const char* name : names) {
            SCOPED_TRACE(name);
            // The second scale and the return to 0.5 check that a failure is remembered: three
            // requests, after a warm-up, still add up to one log line.
            for (float scale : {0.5f, 1.0f, 0.5f}) {
                Sprite s = library.get(name, scale);
                ASSERT_TRUE(s.texture);
                EXPECT_TRUE(s.texture->is_placeholder());
                // The checker is 8 pixels wide at either scale, as no size could be learnt from
                // these names.
                EXPECT_EQ(s.texture->width(), 8);
            }
        }
        std::vector<std::string> lines = Log::lines_since(first);
        for (const char* name : names) {
            std::string stem = fs::path(name).filename().string();
            long n = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                // The two names that lead outside are logged as written, the others as paths
                // inside the folder. The search text opens with the quote but does not close it,
                // because an extension may follow the name.
                return l.find("'" + (name[0] == '.' || name[0] == '/' ? std::string(name) : dir.file(name)) ) != std::string::npos;
            });
            EXPECT_EQ(n, 1) << stem << " in\n" << log_since(first);
        }
        EXPECT_EQ(lines.size(), std::size(names));
    }

    // A picture for later whose file is gone by the time it is drawn, or asked for now: the
    // checker at the size its sprite was given, and one line.
    for (bool drawn : {true, false}) {
        SCOPED_TRACE(drawn);
        std::string vanishing = dir.file("vanishing.svg");
        std::ofstream(vanishing) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><rect width="64" height="32"/></svg>)";
        SpriteLibrary library(dir.path().string(), {0, {1080, 1920}});
        // The file still exists here, so its size of 64x32 is known and goes into the sprite,
        // while the pixels are left for later.
        Sprite later = library.get_later("vanishing", 1.0f);
        ASSERT_TRUE(later.texture->is_pending());
        fs::remove(vanishing);
        test::QuietLog quiet;
        size_t first = Log::line_count();
        if (drawn) later.texture->finish_pending();
        else EXPECT_EQ(library.get("vanishing", 1.0f).texture, later.texture);
        EXPECT_TRUE(later.texture->is_placeholder());
        // Keeps the promised 64 rather than the checker's usual 8, so a layout built around this
        // sprite does not move.
        EXPECT_EQ(later.texture->width(), 64);
        std::vector<std::string> lines = Log::lines_since(first);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(vanishing), std::string::npos) << lines[0];
    }
}

TEST(SvgSize, TheRootsOwnSizeOrItsViewBox) {
    struct Case {
        const char* text;
        float w, h;  // 0: no size
    };
    // The second row hides traps before the real width: a comment containing a similar tag, and
    // stroke-width. It also mixes px with no unit and both kinds of quotes. In the third row the
    // inner rect must not supply the size. Millimetres fall back to the viewBox, and percentages
    // without one give no size.
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="320" viewBox="0 0 20 32">)", 200, 320},
        {R"(<?xml version="1.0"?><!-- <svgx> --><svg stroke-width="3" width="12.5px" height='40'>)", 12.5f, 40},
        {R"(<svg viewBox="0,0,160,90"><rect width="5" height="5"/></svg>)", 160, 90},
        {R"(<svg width="10mm" height="20mm" viewBox="0 0 100 200">)", 100, 200},
        {R"(<svg width="100%" height="100%">)", 0, 0},
        {R"(<svgx width="1" height="1">)", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The view only points into text, so that string has to live until the parsing is done.
        auto size = Image::svg_size({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        if (c.w == 0) {
            EXPECT_FALSE(size) << text;
        } else {
            ASSERT_TRUE(size) << text;
            EXPECT_FLOAT_EQ(size->x, c.w) << text;
            EXPECT_FLOAT_EQ(size->y, c.h) << text;
        }
    }
}

}  // namespace
}  // namespace lacq
