// The shipped scratch shaders through the render layer, drawn the way the painting code draws:
// brush stamps into a mask under load_ortho, the mask measured into one texel, the surface
// erased where the mask is stamped.
#include <gtest/gtest.h>

#include "engine/render/immediate.h"
#include "engine/render/sprite_batch.h"
#include "tests/render/gl_fixture.h"

namespace lacq::test {
namespace {

class ScratchShadersTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A hard square brush: coverage 1 everywhere.
        brush = std::make_shared<Material>(shaders().get("scratch_brush"));
        brush->set_main_texture(device().white_texture());
        progress = std::make_shared<Material>(shaders().get("mask_progress"));
        mask = RenderTexture::create(8, 8);
        progress->set_main_texture(mask);
        ASSERT_TRUE(brush->shader()->valid());
        ASSERT_TRUE(progress->shader()->valid());
    }

    // Stamps rectangles given in mask texels (x, y, w, h), all in one list of quads.
    void stamp(std::initializer_list<Rect> texel_rects, float alpha = 1.0f) {
        ScopedTarget on(device().targets(), mask);
        Immediate& gl = device().immediate();
        gl.push_matrix();
        gl.load_ortho();
        brush->set_pass(0);
        gl.begin_quads();
        gl.color(Color{1, 1, 1, alpha});
        for (Rect r : texel_rects) {
            float x = r.x / 8, y = r.y / 8, w = r.width / 8, h = r.height / 8;
            gl.tex_coord(0, 1);
            gl.vertex(x, y + h, 0);
            gl.tex_coord(1, 1);
            gl.vertex(x + w, y + h, 0);
            gl.tex_coord(1, 0);
            gl.vertex(x + w, y, 0);
            gl.tex_coord(0, 0);
            gl.vertex(x, y, 0);
        }
        gl.end();
        gl.pop_matrix();
    }

    // The meter's measurement: one quad over a 1 × 1 target, its red channel read back.
    int measure() {
        auto one = RenderTexture::create(1, 1);
        ScopedTarget on(device().targets(), one);
        Immediate& gl = device().immediate();
        gl.push_matrix();
        progress->set_pass(0);
        gl.load_ortho();
        gl.begin_quads();
        gl.color(Color::white());
        gl.tex_coord(0, 0, 0);
        gl.vertex(0, 0, 0);
        gl.tex_coord(0, 1, 0);
        gl.vertex(0, 1, 0);
        gl.tex_coord(1, 1, 0);
        gl.vertex(1, 1, 0);
        gl.tex_coord(1, 0, 0);
        gl.vertex(1, 0, 0);
        gl.end();
        gl.pop_matrix();
        ReadableTexture texel(1, 1);
        texel.read_pixels(0, 0, 1, 1);
        return texel.pixel(0, 0).r;
    }

    std::shared_ptr<Material> brush;
    std::shared_ptr<Material> progress;
    std::shared_ptr<RenderTexture> mask;
};

TEST_F(ScratchShadersTest, progress_is_zero_half_and_exactly_full) {
    EXPECT_EQ(measure(), 0);
    stamp({{0, 0, 4, 8}});
    EXPECT_EQ(measure(), 127);
    // All but one texel: close, but never 255.
    stamp({{4, 0, 4, 7}, {4, 7, 3, 1}});
    int almost = measure();
    EXPECT_GE(almost, 250);
    EXPECT_LT(almost, 255);
    stamp({{7, 7, 1, 1}});
    EXPECT_EQ(measure(), 255);
}

TEST_F(ScratchShadersTest, brush_only_adds_coverage) {
    stamp({{0, 0, 8, 8}});
    // A faint stamp over a full one must not weaken it.
    stamp({{0, 0, 8, 8}}, 0.2f);
    {
        ScopedTarget on(device().targets(), mask);
        EXPECT_EQ(read_active().pixel(3, 3).r, 255);
    }
    EXPECT_EQ(measure(), 255);
}

TEST_F(ScratchShadersTest, mask_material_erases_the_cover_where_stamped) {
    stamp({{0, 0, 4, 8}});  // left half stamped
    auto surface = std::make_shared<Material>(shaders().get("scratch_mask"));
    ASSERT_TRUE(surface->shader()->valid());
    surface->set_main_texture(std::make_shared<Texture>(Image(1, 1, Color32{255, 0, 0, 255})));
    surface->set_texture(kMaskTex, mask);

    auto screen = RenderTexture::create(8, 8);
    ScopedTarget on(device().targets(), screen);
    device().targets().clear(Color{0, 0, 1, 1});  // the new polish beneath
    SpriteBatch batch(device(), surface);
    batch.begin(Mat4::ortho(0, 8, 0, 8));
    batch.draw(surface->main_texture().get(), Mat4::identity(), {8, 8}, {0, 0});
    batch.end();
    Image seen = read_active();
    EXPECT_EQ(seen.pixel(1, 4), (Color32{0, 0, 255, 255})) << "stamped: the polish shows";
    EXPECT_EQ(seen.pixel(6, 4), (Color32{255, 0, 0, 255})) << "unstamped: the old cover stays";
}

}  // namespace
}  // namespace lacq::test
