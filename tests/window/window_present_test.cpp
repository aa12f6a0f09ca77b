// What a real window shows. A frame that changed a small box is shown by itself where the
// window system can show part of the back buffer; the window must show exactly the picture
// all the same, bars included, whatever mix of small and large changes came before. The
// window is an X server's of the test's own (Xvfb, started here), read back pixel by pixel.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/host.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/graphics_device.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "tests/support/temp_dir.h"
#include "tests/window/x_window.h"

extern char** environ;

namespace lacq {
namespace {

// An X server on a display number it picks itself, for as long as the suite runs.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "2048x2048x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        bool spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (!spawned) {
            m_pid = 0;
            close(fds[0]);
            return;
        }
        // The server writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    ~XServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

class WindowPresentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = std::make_unique<XServer>();
        if (s_server->display().empty()) return;
        setenv("DISPLAY", s_server->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        app::HostOptions options;
        options.headless = false;
        options.virtual_clock = true;
        options.width = 1280;
        options.height = 720;
        app::Host::Created created = app::Host::create(options);
        ASSERT_TRUE(created) << created.error;
        s_host = std::move(created.host);
    }
    static void TearDownTestSuite() {
        s_host.reset();
        s_server.reset();
    }

    void SetUp() override {
        if (!s_host) GTEST_SKIP() << "no X server: Xvfb is not installed";
        world = &s_host->reset_world();
        world->application().set_persistent_data_path(dir.path().string());
        SceneObject& cam = world->create("Cam");
        Camera& c = cam.add<Camera>();
        c.orthographic_size = 16;
        c.background_color = {0.1f, 0.1f, 0.3f, 1};
        camera = &c;
        dot = &world->create("Dot");
        auto& r = dot->add<SpriteRenderer>();
        r.sprite.texture = std::make_shared<Texture>(Image(2, 2, Color32{0, 255, 0, 255}));
        r.sprite.rect = {0, 0, 2, 2};
        r.sprite.pixels_per_unit = 1;
    }
    void TearDown() override {
        if (s_host) s_host->reset_world();
    }

    static Display& display() { return s_host->display(); }

    static std::pair<int, int> window_size() { return test::x_window_size(display().window()); }
    static std::vector<uint32_t> window_pixels() { return test::x_window_pixels(display().window()); }
    // What the window should show: the bars' colour, and the picture as the canvas holds it.
    static std::vector<uint32_t> expected_pixels() {
        int w = display().drawable_width(), h = display().drawable_height();
        const PictureFrame& picture = display().picture();
        Color bars = display().letterbox_color();
        auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
        std::vector<uint32_t> out(static_cast<size_t>(w) * h, byte(bars.r) << 16 | byte(bars.g) << 8 | byte(bars.b));
        RenderTargetStack& targets = display().device().targets();
        targets.push(nullptr);
        Image canvas = targets.read_pixels(0, 0, picture.width, picture.height);
        targets.pop();
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                Color32 c = canvas.pixel(x, y);
                out[static_cast<size_t>(picture.y + y) * w + picture.x + x] =
                    static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
            }
        return out;
    }
    static size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size()) return std::max(a.size(), b.size());
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    }

    static inline std::unique_ptr<XServer> s_server;
    static inline std::unique_ptr<app::Host> s_host;
    test::TempDir dir;
    World* world = nullptr;
    Camera* camera = nullptr;
    SceneObject* dot = nullptr;
};

// A dot moving a step a frame changes a small box each frame; a new background changes the
// whole picture. Whatever the order, after every frame the window is the picture between its bars.
TEST_F(WindowPresentTest, TheWindowShowsThePictureAfterSmallAndWholeChanges) {
    ASSERT_EQ(s_host->render().screen_frames(), ScreenFrames::WhenChanged);
    struct Step {
        const char* what;
        float dot_x;
        Color background;
    };
    const Color blue{0.1f, 0.1f, 0.3f, 1}, red{0.4f, 0.1f, 0.1f, 1};
    const Step steps[] = {
        {"the first frame", -8, blue}, {"the dot moves", -6, blue}, {"and again", -4, blue},
        {"and again", -2, blue},       {"a new background", -2, red}, {"the dot moves", 0, red},
        {"and again", 2, red},         {"the dot and the background", 4, blue}, {"the dot moves", 6, blue},
        {"still", 6, blue},
    };
    bool shown_in_part = false;
    for (const Step& s : steps) {
        dot->transform().set_local_position({s.dot_x, 0, 0});
        camera->background_color = s.background;
        world->step();
        shown_in_part = shown_in_part || display().back_buffer_shown();
        EXPECT_EQ(differing(window_pixels(), expected_pixels()), 0u) << "after " << s.what;
    }
    if (display().can_show_part()) {
        EXPECT_TRUE(shown_in_part) << "the small changes were shown by themselves";
    }
}

// The window taken down to another shape and back: the bars move, and the first frame at each
// shape is shown whole.
TEST_F(WindowPresentTest, ANewWindowShapeIsShownWhole) {
    for (auto [w, h] : {std::pair{600, 900}, std::pair{1280, 720}}) {
        display().resize(w, h);
        // The server takes the new size in its own time; the frames go on meanwhile.
        for (int i = 0; i < 100 && window_size() != std::pair{w, h}; ++i) {
            world->step();
            SDL_Delay(10);
        }
        ASSERT_EQ(window_size(), (std::pair{w, h}));
        world->step();
        for (float x : {-4.0f, -3.0f, -2.0f}) {
            dot->transform().set_local_position({x, 0, 0});
            world->step();
            EXPECT_EQ(differing(window_pixels(), expected_pixels()), 0u) << w << "x" << h << " dot at " << x;
        }
    }
}

}  // namespace
}  // namespace lacq
