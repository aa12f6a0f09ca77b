// Render textures, the target stack and exact read-back of what was drawn.
#include <gtest/gtest.h>

#include "tests/render/gl_fixture.h"

namespace lacq::test {
namespace {

class RenderTargetTest : public GlTest {};

TEST_F(RenderTargetTest, ClearAndReadBackExactTexelsPerTarget) {
    auto a = RenderTexture::create(4, 4);
    auto b = RenderTexture::create(2, 3);
    ASSERT_TRUE(a->is_complete());
    ASSERT_TRUE(b->is_complete());
    {
        ScopedTarget on_a(device().targets(), a);
        device().targets().clear(Color{1.0f, 0.0f, 0.0f, 1.0f});
        ScopedTarget on_b(device().targets(), b);
        EXPECT_EQ(device().targets().active().width, 2);
        EXPECT_EQ(device().targets().active().height, 3);
        device().targets().clear(Color{0.0f, 1.0f, 0.0f, 0.5f});
        Image seen_b = read_active();
        ASSERT_EQ(seen_b.width(), 2);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(seen_b.pixel(x, y), (Color32{0, 255, 0, 128})) << x << "," << y;
    }
    // Clearing b left a alone, and a is readable again once it is active.
    ScopedTarget on_a(device().targets(), a);
    Image seen_a = read_active();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(seen_a.pixel(x, y), (Color32{255, 0, 0, 255}));
}

TEST_F(RenderTargetTest, NewRenderTextureReadsTransparentBlack) {
    auto dirty = RenderTexture::create(4, 4);
    {
        ScopedTarget on(device().targets(), dirty);
        device().targets().clear(Color::white());
    }
    dirty.reset();
    // A fresh mask must start empty even if the driver recycles freed memory.
    auto fresh = RenderTexture::create(4, 4);
    ScopedTarget on(device().targets(), fresh);
    Image seen = read_active();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(seen.pixel(x, y), (Color32{0, 0, 0, 0}));
}

TEST_F(RenderTargetTest, StackTracksTheActiveTargetAndKeepsItAlive) {
    RenderTargetStack& stack = device().targets();
    ASSERT_TRUE(stack.active().is_screen());
    EXPECT_EQ(stack.active().width, display().drawable_width());

    std::weak_ptr<RenderTexture> watch;
    {
        auto target = RenderTexture::create(3, 1);
        watch = target;
        stack.push(target);
    }
    // The stack holds the only reference now; the target stays drawable.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(stack.active().texture, watch.lock());
    stack.clear(Color{0, 0, 1, 1});
    EXPECT_EQ(read_active().pixel(2, 0), (Color32{0, 0, 255, 255}));

    // Replacing the top with the screen, then popping, leaves only the screen.
    stack.set_active(nullptr);
    EXPECT_TRUE(stack.active().is_screen());
    EXPECT_TRUE(watch.expired());
    stack.pop();
    EXPECT_EQ(stack.depth(), 1u);
    {
        QuietLog quiet;
        stack.pop();  // the screen is never popped
    }
    EXPECT_EQ(stack.depth(), 1u);
    EXPECT_TRUE(stack.active().is_screen());
}

TEST_F(RenderTargetTest, ScreenIsAReadableTarget) {
    RenderTargetStack& stack = device().targets();
    stack.clear(Color{0, 0, 1, 1});
    EXPECT_EQ(display().gl_version().rfind("OpenGL ES 3", 0), 0u) << display().gl_version();
    EXPECT_EQ(display().drawable_width(), 64);
    Image screen = read_active();
    ASSERT_EQ(screen.width(), 64);
    ASSERT_EQ(screen.height(), 32);
    EXPECT_EQ(screen.pixel(0, 0), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(screen.pixel(63, 31), (Color32{0, 0, 255, 255}));
}

TEST_F(RenderTargetTest, ReadableTextureCopiesARectangleOfTheActiveTarget) {
    auto target = RenderTexture::create(4, 4);
    ScopedTarget on(device().targets(), target);
    device().targets().clear(Color{0, 0, 0, 1});
    Image pattern(4, 4, Color32{0, 0, 0, 255});
    pattern.set_pixel(2, 1, Color32{10, 20, 30, 255});
    target->upload(pattern);  // the framebuffer sees its texture's new contents

    ReadableTexture copy(2, 2);
    copy.read_pixels(2, 1, 2, 2, 0, 0);
    copy.apply();
    EXPECT_EQ(copy.pixel(0, 0), (Color32{10, 20, 30, 255}));
    EXPECT_EQ(copy.pixel(1, 1), (Color32{0, 0, 0, 255}));
    EXPECT_FLOAT_EQ(copy.pixel_color(0, 0).r, 10.0f / 255.0f);
}

}  // namespace
}  // namespace lacq::test
