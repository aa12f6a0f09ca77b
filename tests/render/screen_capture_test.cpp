// Screen captures write the frame as drawn, from whatever target is active, opaque and upright.
#include <gtest/gtest.h>

#include "engine/render/screen_capture.h"
#include "engine/render/sprite_batch.h"
#include "tests/render/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace lacq::test {
namespace {

// One test draws a frame, queues two captures and runs them while a small render texture is
// active, then decodes the written files and compares texels. A request only stores work: process
// does the reading and writing, hands back one result for each request and leaves nothing pending.
// A last request with an unusable path checks that failure comes back as a result and a log line.
class ScreenCaptureTest : public GlTest {};

TEST_F(ScreenCaptureTest, WritesTheScreenEvenWhileATextureIsActive) {
    TempDir dir;
    // Transparent-ish blue screen with a red strip along the bottom row.
    device().targets().clear(Color{0, 0, 1, 0.25f});
    SpriteBatch batch(device(), unlit());
    batch.begin(Mat4::ortho(0, 64, 0, 32));
    batch.draw(nullptr, Mat4::identity(), {64, 1}, {0, 0}, {0, 0, 1, 1}, Color{1, 0, 0, 1});
    batch.end();

    ScreenCapture capture;
    EXPECT_FALSE(capture.pending());
    capture.request(dir.file("a.png"));
    capture.request(dir.file("b.png"));
    auto offscreen = RenderTexture::create(2, 2);
    std::vector<ScreenCapture::Result> results;
    {
        ScopedTarget on(device().targets(), offscreen);
        // The results must measure 64 × 32, not 2 × 2, which proves the active texture was not the
        // source.
        results = capture.process(device().targets());
        EXPECT_EQ(device().targets().active().texture, offscreen) << "the active target is restored";
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(capture.pending());
    for (const auto& result : results) {
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.width, 64);
        EXPECT_EQ(result.height, 32);
        std::optional<Image> picture = Image::load_file(result.path);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixel(5, 0), (Color32{255, 0, 0, 255}));
        // Row 0 is the bottom, so the strip one unit high fills it and row 31 keeps the clear
        // colour. Its alpha reads 255 although the screen was cleared with 0.25.
        EXPECT_EQ(picture->pixel(5, 31), (Color32{0, 0, 255, 255}));
    }

    // Taken before the request so that the search covers only lines logged from here on.
    size_t first = Log::line_count();
    capture.request(dir.file("no/such/folder/c.png"));
    {
        QuietLog quiet;
        results = capture.process(device().targets());
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].ok);
    EXPECT_NE(log_since(first).find("no/such/folder/c.png"), std::string::npos);
}

}  // namespace
}  // namespace lacq::test
