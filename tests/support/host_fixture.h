#pragma once
// The game's own host for a test suite: one headless app::Host (offscreen display of the
// suite's size, every frame system, the settings and services the game gets) shared by the
// suite, a fresh world (with fresh input and UI systems) for every test, and a check after
// every test that GL raised no error and no render target was left pushed.
//
// A suite derives from HostTest and opens the host in its own SetUpTestSuite:
//   static void SetUpTestSuite() { open_host(540, 960); }

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/host.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/gl.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/ui_renderer.h"

namespace lacq::test {

class HostTest : public ::testing::Test {
protected:
    // The game's 9:16 picture, centred in the window; a shape of {} draws into the whole window.
    static void open_host(int width, int height, Vec2 picture_shape = app::HostOptions{}.picture_shape) {
        app::HostOptions options;
        options.width = width;
        options.height = height;
        options.picture_shape = picture_shape;
        app::Host::Created created = app::Host::create(options);
        ASSERT_TRUE(created) << created.error;
        s_host = std::move(created.host);
    }
    static void TearDownTestSuite() { s_host.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_host) << "no host";
        while (glGetError() != GL_NO_ERROR) {
        }
        world = &s_host->reset_world();
        input = &s_host->input();
    }
    void TearDown() override {
        if (!s_host) return;
        // The world and its textures go now, so a leak or a GL error shows in this test.
        s_host->reset_world();
        world = nullptr;
        input = nullptr;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error left behind";
        EXPECT_EQ(device().targets().depth(), 1u) << "a render target left pushed";
    }

    static app::Host& host() { return *s_host; }
    static Display& display() { return s_host->display(); }
    static GraphicsDevice& device() { return s_host->display().device(); }
    static RenderSystem& render() { return s_host->render(); }
    static ShaderLibrary& shaders() { return s_host->render().shaders(); }
    static SpriteLibrary& sprites() { return s_host->sprites(); }
    static ui::UiRenderer& ui_renderer() { return s_host->ui_renderer(); }

    // Log lines written since `first`, joined.
    static std::string log_since(size_t first) {
        std::string all;
        for (const std::string& line : Log::lines_since(first)) all += line + "\n";
        return all;
    }

    static inline std::unique_ptr<app::Host> s_host;
    // The current test's world and input, owned by the host.
    World* world = nullptr;
    Input* input = nullptr;
};

}  // namespace lacq::test
