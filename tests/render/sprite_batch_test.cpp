// The sprite batch: draw-call count by runs of texture and material, placement, order, blending.
#include <gtest/gtest.h>

#include "engine/render/sprite_batch.h"
#include "tests/render/gl_fixture.h"

namespace lacq::test {
namespace {

class SpriteBatchTest : public GlTest {
protected:
    static std::shared_ptr<Texture> solid(Color32 c) { return std::make_shared<Texture>(Image(1, 1, c)); }
};

TEST_F(SpriteBatchTest, HundredQuadsInTenTexturesCostTenDrawCalls) {
    std::vector<std::shared_ptr<Texture>> textures;
    for (int i = 0; i < 10; ++i) textures.push_back(solid({static_cast<uint8_t>(i * 20 + 10), 0, 0, 255}));
    auto target = RenderTexture::create(10, 10);
    ScopedTarget on(device().targets(), target);
    device().targets().clear(Color::clear());

    SpriteBatch batch(device(), std::make_shared<Material>(shaders().get("sprite")));
    batch.begin(Mat4::ortho(0, 10, 0, 10));
    // Row y holds texture y; each cell is one texel, placed with a centred pivot.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            batch.draw(textures[static_cast<size_t>(y)].get(), Mat4::translation({x + 0.5f, y + 0.5f, 0}), {1, 1}, {0.5f, 0.5f});
    batch.end();
    EXPECT_EQ(batch.draw_calls(), 10);

    Image seen = read_active();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(seen.pixel(x, y), (Color32{static_cast<uint8_t>(y * 20 + 10), 0, 0, 255})) << x << "," << y;
}

TEST_F(SpriteBatchTest, SubmissionOrderWinsOverBatching) {
    auto red = solid({255, 0, 0, 255});
    auto green = solid({0, 255, 0, 255});
    auto target = RenderTexture::create(2, 1);
    ScopedTarget on(device().targets(), target);
    device().targets().clear(Color::clear());
    SpriteBatch batch(device(), std::make_shared<Material>(shaders().get("sprite")));
    batch.begin(Mat4::ortho(0, 2, 0, 1));
    // red everywhere, green on the left, red again on the left: the last one drawn shows.
    batch.draw(red.get(), Mat4::identity(), {2, 1}, {0, 0});
    batch.draw(green.get(), Mat4::identity(), {1, 1}, {0, 0});
    batch.draw(red.get(), Mat4::identity(), {1, 1}, {0, 0});
    batch.end();
    EXPECT_EQ(batch.draw_calls(), 3);
    Image seen = read_active();
    EXPECT_EQ(seen.pixel(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(seen.pixel(1, 0), (Color32{255, 0, 0, 255}));
}

TEST_F(SpriteBatchTest, PivotRotationUvAndStraightAlpha) {
    // A 2 × 1 texture, left texel red, right texel green.
    Image two(2, 1);
    two.set_pixel(0, 0, {255, 0, 0, 255});
    two.set_pixel(1, 0, {0, 255, 0, 255});
    auto texture = std::make_shared<Texture>(two);
    texture->set_filter(FilterMode::Point);

    auto target = RenderTexture::create(4, 4);
    ScopedTarget on(device().targets(), target);
    device().targets().clear(Color{0, 0, 1, 1});
    auto material = std::make_shared<Material>(shaders().get("sprite"));
    SpriteBatch batch(device(), material);
    batch.begin(Mat4::ortho(0, 4, 0, 4));
    // Only the right half of the texture (green), rotated 90°, pivot at the top-right corner
    // placed at (4, 4): the quad covers x 3..4, y 2..4 after rotation.
    Mat4 world = Mat4::translation({4, 4, 0}) * Mat4::rotation_z(90);
    batch.draw(texture.get(), world, {2, 1}, {1, 0}, {0.5f, 0, 0.5f, 1});
    // Half-transparent red over blue in the lower-left texel.
    batch.draw(nullptr, Mat4::identity(), {1, 1}, {0, 0}, {0, 0, 1, 1}, Color{1, 0, 0, 0.5f});
    batch.end();
    EXPECT_EQ(batch.draw_calls(), 2);

    Image seen = read_active();
    EXPECT_EQ(seen.pixel(3, 3), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(seen.pixel(3, 2), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(seen.pixel(3, 1), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(seen.pixel(2, 3), (Color32{0, 0, 255, 255}));
    Color32 blended = seen.pixel(0, 0);
    EXPECT_NEAR(blended.r, 128, 1);
    EXPECT_EQ(blended.g, 0);
    EXPECT_NEAR(blended.b, 127, 1);
    EXPECT_EQ(blended.a, 255);
}

TEST_F(SpriteBatchTest, InvalidMaterialSkipsItsRunOnly) {
    std::shared_ptr<Shader> broken = Shader::invalid("broken");
    auto bad = std::make_shared<Material>(broken);
    auto target = RenderTexture::create(2, 1);
    ScopedTarget on(device().targets(), target);
    device().targets().clear(Color::clear());
    SpriteBatch batch(device(), std::make_shared<Material>(shaders().get("sprite")));
    batch.begin(Mat4::ortho(0, 2, 0, 1));
    batch.draw(nullptr, Mat4::identity(), {1, 1}, {0, 0}, {0, 0, 1, 1}, Color::white(), bad.get());
    batch.draw(nullptr, Mat4::translation({1, 0, 0}), {1, 1}, {0, 0});
    batch.end();
    Image seen = read_active();
    EXPECT_EQ(seen.pixel(0, 0), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(seen.pixel(1, 0), (Color32{255, 255, 255, 255}));
}

}  // namespace
}  // namespace lacq::test
