// The erase progress meter and the three painting shaders on real GL: what the meter reports
// for masks whose stamped texels are known, and what the brush and mask shaders leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/immediate.h"
#include "engine/render/material.h"
#include "engine/render/sprite_batch.h"
#include "tests/painting/painting_fixture.h"

namespace lacq::test {
namespace {

// A mask as the surface and the brush leave it: blue marks the texels on the nail (every texel
// unless `on_nail` is given), and a stamped texel has red, green and alpha 255.
Image mask_image(int w, int h, const std::vector<bool>& stamped_texels, const std::vector<bool>& on_nail = {}) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y * w + x);
            uint8_t stamp = stamped_texels[i] ? 255 : 0, mark = on_nail.empty() || on_nail[i] ? 255 : 0;
            image.set_pixel(x, y, {stamp, stamp, mark, stamp});
        }
    return image;
}

// The meter's event log: "P<k>" for OnProgress(k / 255), "C<k>" for OnCompleted.
struct Events {
    std::vector<std::string> seen;
    void watch(game::EraseProgress& meter) {
        meter.OnProgress.subscribe([this](float p) { seen.push_back("P" + std::to_string(std::lround(p * 255))); });
        meter.OnCompleted.subscribe([this](float p) { seen.push_back("C" + std::to_string(std::lround(p * 255))); });
    }
    std::vector<std::string> take() { return std::exchange(seen, {}); }
};
using Seen = std::vector<std::string>;

class ProgressMeterTest : public PaintingTest {
protected:
    // A 64 × 64 mask (4,096 texels) and its meter; the gate stays shut, so holding the pointer
    // keeps a stroke in progress without stamping and the meter measures what the test wrote.
    void SetUp() override {
        PaintingTest::SetUp();
        scene = build_scene({.size = {64, 64}, .gate = false, .meter = true});
        world->step();
        events.watch(*scene.meter);
    }
    void write_mask(int unstamped) {
        std::vector<bool> texels(64 * 64, true);
        for (int i = 0; i < unstamped; ++i) texels[static_cast<size_t>(i * 37 % (64 * 64))] = false;
        scene.surface->renderTexture->upload(mask_image(64, 64, texels));
    }
    Scene scene;
    Events events;
};

TEST_F(ProgressMeterTest, MeasuresOnlyWhileAStrokeIsInProgress) {
    EXPECT_EQ(scene.meter->GetProgress(), 0);
    write_mask(4096 - 2048);
    world->run_frames(3);
    EXPECT_EQ(events.take(), Seen{}) << "finger up: nothing measured";
    press(at({10, 10}));
    world->run_frames(2);
    EXPECT_EQ(events.take(), (Seen{"P127", "P127"})) << "one measurement a frame";
    release(at({10, 10}));
    world->run_frames(3);
    EXPECT_EQ(events.take(), Seen{});
    EXPECT_FLOAT_EQ(scene.meter->GetProgress(), 127 / 255.0f);
}

TEST_F(ProgressMeterTest, CompletesOnlyAtExactly255AndThenStaysLatched) {
    press(at({10, 10}));
    write_mask(1);
    world->step();
    EXPECT_EQ(events.take(), (Seen{"P254"})) << "one texel short is not complete";
    EXPECT_FALSE(scene.meter->isCompleted);

    write_mask(0);
    world->step();
    EXPECT_EQ(events.take(), (Seen{"P255", "C255"}));
    EXPECT_TRUE(scene.meter->isCompleted);
    world->run_frames(2);
    EXPECT_EQ(events.take(), Seen{}) << "completion is raised once";

    // A fresh mask, as the colour selection gives: no further events, progress stays 1.
    scene.surface->CreateRenderTexture();
    world->run_frames(2);
    EXPECT_EQ(events.take(), Seen{});
    EXPECT_EQ(scene.meter->GetProgress(), 1.0f);
}

TEST_F(ProgressMeterTest, SwitchedOffMeterMeasuresNothingUntilSwitchedOn) {
    scene.meter->object().set_active(false);
    press(at({10, 10}));
    write_mask(4096 - 1024);
    world->run_frames(2);
    EXPECT_EQ(events.take(), Seen{});
    scene.meter->object().set_active(true);
    world->step();
    EXPECT_EQ(events.take(), (Seen{"P63"}));
}

TEST_F(ProgressMeterTest, RubbingRaisesProgressThroughTheRealBrush) {
    scene.manager->scratchAllow = true;
    press(at({0, 32}));
    world->step();
    float last = 0;
    for (int x = 8; x <= 64; x += 8) {
        move(at({static_cast<float>(x), 32}));
        world->step();
        EXPECT_GE(scene.meter->GetProgress(), last);
        last = scene.meter->GetProgress();
    }
    // A 2-texel brush along one row: 2 rows of 64 stamped, 128 / 4096 of the mask.
    int stamped_texels = stamped_count(read(scene.surface->renderTexture));
    EXPECT_EQ(stamped_texels, 128);
    EXPECT_EQ(std::lround(last * 255), stamped_texels * 255 / 4096);
}

// A 64 × 64 covering shaped like a nail picture in its canvas: opaque below row 48, above it
// only a faint shadow (alpha 60) that the player does not see as nail.
Sprite nail_shaped_covering() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) px.insert(px.end(), {240, 190, 200, static_cast<uint8_t>(y < 48 ? 255 : 60)});
    Sprite sprite;
    sprite.texture = Texture::from_pixels(64, 64, px);
    sprite.rect = {0, 0, 64, 64};
    return sprite;
}

// Colour 1 chosen the way the palette does it: a fresh mask first, the covering put on the host
// after it. Rubbing rows (16-texel brush, each row covers 8 texels either side) then reads what
// share of the covering's opaque part was stamped; the faint part counts for nothing.
TEST_F(PaintingTest, MeterCountsOnlyTheOpaquePartOfTheCovering) {
    struct Case {
        const char* what;
        std::vector<float> rows;
        int level;
    };
    const Case cases[] = {
        {"the opaque part", {8, 24, 40}, 255},
        {"a third of it", {8}, 85},
        {"only the faint top", {56}, 0},
    };
    for (const Case& c : cases) {
        fresh();
        Scene s = build_scene({.size = {64, 64}, .brush = 16, .meter = true});
        world->step();
        s.manager->ScratchSurfaceSprite = nail_shaped_covering();
        s.manager->color1();
        ASSERT_EQ(s.host->get<ui::Image>()->sprite.texture, s.manager->ScratchSurfaceSprite.texture);
        // Left to right along each row and back to the start of the next: every stamp stays
        // within 8 texels of the rows.
        bool first = true;
        for (float y : c.rows) {
            for (float x : {-8.0f, 72.0f}) {
                if (first) press(at({x, y}));
                else move(at({x, y}));
                first = false;
                world->step();
            }
            move(at({-8, y}));
            world->step();
        }
        Image mask = read(s.surface->renderTexture);
        EXPECT_GT(stamped_count(mask), 0) << c.what;
        for (int y : {0, 47, 48, 63}) EXPECT_EQ(mask.pixel(5, y).b, y < 48 ? 255 : 0) << c.what << ": the mark at row " << y;
        EXPECT_EQ(std::lround(s.meter->GetProgress() * 255), c.level) << c.what;
        release(at({-8, c.rows.back()}));
        world->step();
    }
}

TEST_F(PaintingTest, MeterWithoutCameraIsLogged) {
    size_t first = Log::line_count();
    Scene s = build_scene({.meter = true, .meter_camera = false});
    world->step();
    EXPECT_NE(log_since(first).find("Camera not found!"), std::string::npos);
    EXPECT_EQ(s.meter->renderPercent, nullptr);
}

// The shaders alone, drawn the way the surface and the meter draw.
class PaintingShaderTest : public PaintingTest {
protected:
    // The meter's quad over a one-texel target through a progress shader; its red, 0 to 255.
    static int measure(const std::string& shader, const std::shared_ptr<RenderTexture>& mask) {
        Material progress(shaders().get(shader));
        progress.set_main_texture(mask);
        auto one = RenderTexture::create(1, 1);
        device().targets().push(one);
        Immediate& gl = device().immediate();
        gl.push_matrix();
        progress.set_pass(0);
        gl.load_ortho();
        gl.draw_unit_quad(Color::white());
        gl.pop_matrix();
        int red = device().targets().read_pixels(0, 0, 1, 1).pixel(0, 0).r;
        device().targets().pop();
        return red;
    }
    static Image read_active_and_pop() {
        const RenderTarget& target = device().targets().active();
        Image image = device().targets().read_pixels(0, 0, target.width, target.height);
        device().targets().pop();
        return image;
    }
    // Brush stamps (centre and size in mask texels) into a mask, in one list of quads.
    static void stamp(Material& brush, const std::shared_ptr<RenderTexture>& mask, std::vector<Rect> rects) {
        device().targets().push(mask);
        Immediate& gl = device().immediate();
        gl.push_matrix();
        gl.load_ortho();
        brush.set_pass(0);
        gl.begin_quads();
        gl.color(Color::white());
        float w = static_cast<float>(mask->width()), h = static_cast<float>(mask->height());
        for (Rect r : rects) {
            float x = (r.x - r.width / 2) / w, y = (r.y - r.height / 2) / h, rw = r.width / w, rh = r.height / h;
            gl.tex_coord(0, 1);
            gl.vertex(x, y + rh, 0);
            gl.tex_coord(1, 1);
            gl.vertex(x + rw, y + rh, 0);
            gl.tex_coord(1, 0);
            gl.vertex(x + rw, y, 0);
            gl.tex_coord(0, 0);
            gl.vertex(x, y, 0);
        }
        gl.end();
        gl.pop_matrix();
        device().targets().pop();
    }
};

// Counted against the CPU for odd and even sizes up to 1080 × 1080 (which llvmpipe's loop limit
// would cut short without the unrolled inner loop: a fully stamped mask must read 255): first
// with every texel on the nail, then with only part of the mask marked as the nail, where the
// stamped texels off it count for nothing.
TEST_F(PaintingShaderTest, ProgressCountsStampedTexelsOnTheNailAndRoundsDown) {
    struct Size {
        int w, h;
    };
    std::mt19937 random(6);
    for (const char* shader : {"progress", "progress_fetch"}) {
        for (Size size : {Size{1, 1}, Size{2, 2}, Size{3, 5}, Size{64, 64}, Size{257, 129}, Size{1080, 1080}}) {
            const size_t total = static_cast<size_t>(size.w) * static_cast<size_t>(size.h);
            auto mask = RenderTexture::create(size.w, size.h);
            mask->set_filter(FilterMode::Bilinear);
            auto check = [&](const std::vector<bool>& texels, const std::vector<bool>& nail, const char* what) {
                size_t count = 0, marked = 0;
                for (size_t i = 0; i < total; ++i) {
                    bool on = nail.empty() || nail[i];
                    marked += on;
                    count += on && texels[i];
                }
                mask->upload(mask_image(size.w, size.h, texels, nail));
                int expected = marked == 0 ? 0 : static_cast<int>(count * 255 / marked);
                EXPECT_EQ(measure(shader, mask), expected) << shader << " " << size.w << "x" << size.h << " " << what
                                                           << ": " << count << " of " << marked;
            };
            auto coin_flips = [&](double p) {
                std::bernoulli_distribution coin(p);
                std::vector<bool> texels(total);
                for (size_t i = 0; i < total; ++i) texels[i] = coin(random);
                return texels;
            };
            const std::vector<bool> none(total, false), all(total, true), whole_mask;
            check(none, whole_mask, "untouched");
            check(all, whole_mask, "full");
            std::vector<bool> last_missing(total, true);
            last_missing.back() = false;
            if (total > 1) check(last_missing, whole_mask, "last texel unstamped");
            for (double p : {0.1, 0.5, 0.97}) check(coin_flips(p), whole_mask, "random");

            std::vector<bool> nail = coin_flips(0.7), off_nail(total);
            for (size_t i = 0; i < total; ++i) off_nail[i] = !nail[i];
            check(nail, nail, "the nail stamped, nothing else");
            check(off_nail, nail, "stamped only off the nail");
            check(all, none, "nothing on the nail");
            check(coin_flips(0.5), nail, "random on part of the mask");
        }
    }
}

TEST_F(PaintingShaderTest, BrushOnlyAddsCoverageAndSaturates) {
    Material brush(shaders().get("brush"));
    brush.set_main_texture(Texture::load(world->application().assets_path() + "/brushes/brush0.svg"));
    ASSERT_TRUE(brush.shader()->valid());
    auto mask = RenderTexture::create(64, 64);
    stamp(brush, mask, {{32, 32, 40, 40}});
    Image once = read(mask);
    stamp(brush, mask, {{32, 32, 40, 40}, {32, 32, 40, 40}});
    EXPECT_EQ(read(mask).pixels(), once.pixels()) << "the same stamp again changes nothing";
    stamp(brush, mask, {{44, 32, 40, 40}});
    Image both = read(mask);
    int soft = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            Color32 a = once.pixel(x, y), b = both.pixel(x, y);
            ASSERT_GE(b.a, a.a) << x << "," << y << ": coverage removed";
            ASSERT_TRUE(b.r == 0 || b.r == 255) << "the stamped flag is 0 or 1";
            EXPECT_EQ(b.r == 255, b.g >= 128) << "flagged where the coverage is at least one half";
            soft += b.a > 0 && b.a < 255;
        }
    EXPECT_GT(soft, 0) << "the round brush has a soft rim";
    EXPECT_EQ(once.pixel(32, 32).a, 255);
    EXPECT_EQ(once.pixel(2, 2).a, 0);
}

// The covering over the polish through a mask with a hard and a soft region: covering where
// unstamped, polish where stamped, and in the soft rim a mix that is never darker than either.
TEST_F(PaintingShaderTest, MaskShowsCoveringOrPolishAndNothingDarker) {
    const Color32 polish{40, 200, 120, 255}, covering{240, 190, 200, 255};
    auto mask = RenderTexture::create(64, 64);
    Material brush(shaders().get("brush"));
    brush.set_main_texture(Texture::load(world->application().assets_path() + "/brushes/brush0.svg"));
    stamp(brush, mask, {{32, 32, 48, 48}});
    Material erase(shaders().get("mask"));
    erase.set_texture("_MaskTex", mask);
    auto solid = [](Color32 c) {
        std::vector<uint8_t> px;
        for (int i = 0; i < 16; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
        return Texture::from_pixels(4, 4, px);
    };
    auto covering_texture = solid(covering);
    erase.set_main_texture(covering_texture);
    auto target = RenderTexture::create(64, 64);
    device().targets().push(target);
    device().targets().clear({polish.r / 255.0f, polish.g / 255.0f, polish.b / 255.0f, 1});
    SpriteBatch& batch = render().batch();
    batch.begin(Mat4::ortho(0, 64, 0, 64));
    batch.draw(covering_texture.get(), Mat4::identity(), {64, 64}, {0, 0}, {0, 0, 1, 1}, Color::white(), &erase);
    batch.end();
    Image out = read_active_and_pop();
    EXPECT_EQ(out.pixel(32, 32), polish);
    EXPECT_EQ(out.pixel(1, 1), covering);
    int mixed = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            Color32 p = out.pixel(x, y);
            uint8_t got[3] = {p.r, p.g, p.b}, a[3] = {polish.r, polish.g, polish.b},
                    b[3] = {covering.r, covering.g, covering.b};
            for (int i = 0; i < 3; ++i) {
                ASSERT_GE(got[i] + 1, std::min(a[i], b[i])) << x << "," << y << " darker than both layers";
                ASSERT_LE(got[i], std::max(a[i], b[i]) + 1) << x << "," << y;
            }
            mixed += p != polish && p != covering;
        }
    EXPECT_GT(mixed, 0) << "the edge of a stroke is soft";
}

}  // namespace
}  // namespace lacq::test
