#pragma once
// One headless Display (real GL on Mesa through SDL's offscreen driver) per test suite, and a
// check after every test that GL raised no error.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/render/display.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"

namespace lacq::test {

class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Display::Created created = Display::create_headless(64, 32);
        ASSERT_TRUE(created) << created.error;
        s_display = std::move(created.display);
        s_shaders = std::make_unique<ShaderLibrary>(std::string(LACQ_SOURCE_ASSETS) + "/shaders");
    }
    static void TearDownTestSuite() {
        s_shaders.reset();
        s_display.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(s_display) << "no display";
        gl_take_error();
    }
    void TearDown() override {
        if (s_display) {
            EXPECT_EQ(gl_take_error(), 0u) << "GL error left behind";
            EXPECT_EQ(device().targets().depth(), 1u) << "a test left a render target pushed";
        }
    }

    static Display& display() { return *s_display; }
    static GraphicsDevice& device() { return s_display->device(); }
    static ShaderLibrary& shaders() { return *s_shaders; }

    // A material that writes texture × vertex colour × _Color without blending.
    static std::shared_ptr<Material> unlit(std::shared_ptr<Texture> texture = nullptr) {
        auto material = std::make_shared<Material>(shaders().get("unlit"));
        material->set_main_texture(texture ? std::move(texture) : device().white_texture());
        return material;
    }

    // Reads the whole active target.
    static Image read_active() {
        const RenderTarget& target = device().targets().active();
        return device().targets().read_pixels(0, 0, target.width, target.height);
    }

    // Log lines written since `first`, joined, for "does the log mention X" checks.
    static std::string log_since(size_t first) {
        std::string all;
        for (const std::string& line : Log::lines_since(first)) all += line + "\n";
        return all;
    }

    static std::unique_ptr<Display> s_display;
    static std::unique_ptr<ShaderLibrary> s_shaders;
};

inline std::unique_ptr<Display> GlTest::s_display;
inline std::unique_ptr<ShaderLibrary> GlTest::s_shaders;

// Pushes a target for the scope of a test step.
class ScopedTarget {
public:
    ScopedTarget(RenderTargetStack& stack, std::shared_ptr<RenderTexture> target) : m_stack(stack) {
        m_stack.push(std::move(target));
    }
    ~ScopedTarget() { m_stack.pop(); }
    ScopedTarget(const ScopedTarget&) = delete;
    ScopedTarget& operator=(const ScopedTarget&) = delete;

private:
    RenderTargetStack& m_stack;
};

// Mutes standard error while a test provokes an error it expects.
class QuietLog {
public:
    QuietLog() { Log::set_stderr_enabled(false); }
    ~QuietLog() { Log::set_stderr_enabled(true); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

inline void PrintTo(const Color32& c, std::ostream* os) {
    *os << "(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
}

}  // namespace lacq::test

namespace lacq {
inline void PrintTo(const Color32& c, std::ostream* os) { test::PrintTo(c, os); }
}  // namespace lacq
