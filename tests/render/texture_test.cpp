// Textures from files and bytes, PNG encoding checked by a second decoder (libpng), orientation,
// load_image resizing and the placeholder for broken assets.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>

#include "engine/render/sprite_batch.h"
#include "tests/render/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace lacq::test {
namespace {

// Pictures go from an Image through PNG bytes, files or textures and come back as texels, which
// the tests compare with these colours. Image and the render targets count rows from the bottom,
// while Decoded counts them from the top, so row y of an Image is row height - 1 - y there. The
// bottom row of the sample picture has three different colours, so a flip or a swapped channel
// shows up as a wrong texel. Textures are checked by drawing them and reading the target back,
// which tests the device copy and not just the pixels in memory.
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kHalfWhite{255, 255, 255, 128};

// Decodes with libpng's own reader, independent of SDL2_image. Returns rows top-down as PNG
// stores them.
struct Decoded {
    // A size of 0 × 0 means decoding failed, so tests assert the size before they index texels.
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Color32 at_top_down(int x, int row) const {
        // Four bytes per texel, rows packed without padding: texel (0, 1) of a picture 3 wide
        // starts at byte (1 * 3 + 0) * 4 = 12. There is no bounds check.
        const uint8_t* p = rgba.data() + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// Reads the header first, then the texels, and returns an empty Decoded if either step fails.
Decoded decode_with_libpng(const std::vector<uint8_t>& bytes) {
    png_image png{};
    // libpng's simplified reader requires the version to be set and the rest of the struct zeroed
    // before the first call.
    png.version = PNG_IMAGE_VERSION;
    Decoded out;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return out;
    // The format must be chosen after the header is read and before the buffer is sized, since
    // PNG_IMAGE_SIZE depends on it: 3 × 2 in RGBA takes 24 bytes.
    png.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows from the top, which is what at_top_down expects.
    if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) return {};
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    return out;
}

// A file that cannot be opened gives an empty vector, which then decodes to size 0 × 0. Binary
// mode keeps the bytes unchanged on every platform.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// 3 × 2: bottom row red, green, blue; top row half-transparent white, then black.
Image sample_image() {
    Image image(3, 2, Color32{0, 0, 0, 255});
    image.set_pixel(0, 0, kRed);
    image.set_pixel(1, 0, kGreen);
    image.set_pixel(2, 0, kBlue);
    image.set_pixel(0, 1, kHalfWhite);
    return image;
}

class TextureTest : public GlTest {
protected:
    // What `texture` shows when drawn over a fresh target of its size.
    Image shown(const Texture& texture) {
        auto target = RenderTexture::create(texture.width(), texture.height());
        ScopedTarget on(device().targets(), target);
        device().targets().clear(Color::clear());
        SpriteBatch batch(device(), unlit());
        // With a projection from 0 to 1, the unit quad fills the target whatever its size, so each
        // texel lands on one pixel.
        batch.begin(Mat4::ortho(0, 1, 0, 1));
        batch.draw(&texture, Mat4::identity(), {1, 1}, {0, 0});
        batch.end();
        return read_active();
    }
};

TEST_F(TextureTest, PngWrittenIsReadBackByLibpngTopRowFirst) {
    TempDir dir;
    Image image = sample_image();
    ASSERT_TRUE(image.write_png(dir.file("sample.png")));
    Decoded decoded = decode_with_libpng(read_file(dir.file("sample.png")));
    ASSERT_EQ(decoded.width, 3);
    ASSERT_EQ(decoded.height, 2);
    // The engine's bottom row is the file's last row.
    EXPECT_EQ(decoded.at_top_down(0, 1), kRed);
    EXPECT_EQ(decoded.at_top_down(1, 1), kGreen);
    EXPECT_EQ(decoded.at_top_down(2, 1), kBlue);
    EXPECT_EQ(decoded.at_top_down(0, 0), kHalfWhite);
    EXPECT_EQ(decoded.at_top_down(2, 0), (Color32{0, 0, 0, 255}));

    // And SDL2_image, the engine's decoder, gives back the very same image.
    std::optional<Image> again = Image::load_file(dir.file("sample.png"));
    ASSERT_TRUE(again);
    // Comparing whole pixel arrays also covers the half-transparent texel, whose colour must
    // survive next to its alpha of 128.
    EXPECT_EQ(again->pixels(), image.pixels());
}

TEST_F(TextureTest, RenderedPictureKeepsItsOrientationThroughPng) {
    // Lower half red, upper half blue on screen-like target: a capture must show red at the bottom.
    auto target = RenderTexture::create(2, 4);
    ScopedTarget on(device().targets(), target);
    device().targets().clear(Color{0, 0, 1, 1});
    SpriteBatch batch(device(), unlit());
    batch.begin(Mat4::ortho(0, 1, 0, 1));
    // Height 0.5 of a projection 1 high covers rows 0 and 1 of 4, which are rows 2 and 3 in the
    // PNG.
    batch.draw(nullptr, Mat4::identity(), {1, 0.5f}, {0, 0}, {0, 0, 1, 1}, Color{1, 0, 0, 1});
    batch.end();
    ReadableTexture capture(2, 4);
    capture.read_pixels(0, 0, 2, 4);
    Decoded decoded = decode_with_libpng(capture.encode_png());
    ASSERT_EQ(decoded.height, 4);
    EXPECT_EQ(decoded.at_top_down(0, 0), kBlue);
    EXPECT_EQ(decoded.at_top_down(1, 3), kRed);
}

TEST_F(TextureTest, TextureFromFileBytesAndPixelsShowTheSamePicture) {
    TempDir dir;
    Image image = sample_image();
    ASSERT_TRUE(image.write_png(dir.file("sample.png")));
    std::vector<uint8_t> bytes = image.encode_png();
    const std::shared_ptr<Texture> textures[] = {
        Texture::load(dir.file("sample.png")),
        Texture::from_encoded(bytes),
        Texture::from_pixels(3, 2, image.pixels()),
    };
    for (const auto& texture : textures) {
        EXPECT_FALSE(texture->is_placeholder());
        ASSERT_EQ(texture->width(), 3);
        ASSERT_EQ(texture->height(), 2);
        // Point filtering keeps neighbouring colours from mixing, so exact comparison is possible.
        texture->set_filter(FilterMode::Point);
        Image seen = shown(*texture);
        EXPECT_EQ(seen.pixel(0, 0), kRed);
        EXPECT_EQ(seen.pixel(2, 0), kBlue);
        EXPECT_EQ(seen.pixel(2, 1), (Color32{0, 0, 0, 255}));
    }
}

TEST_F(TextureTest, LoadImageTakesThePicturesSize) {
    // Starts at 1 × 1 so that a size of 3 × 2 can only come from the picture.
    ReadableTexture texture(1, 1);
    ASSERT_TRUE(texture.load_image(sample_image().encode_png()));
    EXPECT_EQ(texture.width(), 3);
    EXPECT_EQ(texture.height(), 2);
    EXPECT_EQ(texture.pixel(1, 0), kGreen);
    EXPECT_EQ(texture.pixel(0, 1), kHalfWhite);
    // The device copy was resized and filled too, not just the CPU copy.
    texture.set_filter(FilterMode::Point);
    EXPECT_EQ(shown(texture).pixel(2, 0), kBlue);

    // Editing texels and applying reaches the device as well.
    texture.set_pixel(2, 0, kGreen);
    // set_pixel is followed by apply before drawing, because apply is what sends the edited texels
    // to the device.
    texture.apply();
    EXPECT_EQ(shown(texture).pixel(2, 0), kGreen);
}

TEST_F(TextureTest, BrokenAssetsLogTheirNameAndShowThePlaceholder) {
    TempDir dir;
    {
        // The inner scope closes the stream, so the bytes are on disk before the file is loaded.
        std::ofstream junk(dir.file("junk.png"), std::ios::binary);
        junk << "not a picture at all";
    }
    const std::string missing = dir.file("missing.png");
    size_t first = Log::line_count();
    // Declared outside the quiet scope because the checks below still need the results.
    std::shared_ptr<Texture> from_missing, from_junk;
    bool loaded = true;
    ReadableTexture readable(1, 1);
    {
        QuietLog quiet;
        from_missing = Texture::load(missing);
        from_junk = Texture::load(dir.file("junk.png"));
        const uint8_t garbage[] = {1, 2, 3};
        loaded = readable.load_image(garbage);
    }
    EXPECT_FALSE(loaded);
    std::vector<std::string> lines = Log::lines_since(first);
    // One line per failed load, in call order. The third comes from raw bytes, which have no file
    // name to look for.
    ASSERT_EQ(lines.size(), 3u) << log_since(first);
    EXPECT_NE(lines[0].find(missing), std::string::npos);
    EXPECT_NE(lines[1].find("junk.png"), std::string::npos);
    for (const auto& texture : {from_missing, from_junk}) {
        EXPECT_TRUE(texture->is_placeholder());
        EXPECT_EQ(texture->width(), 8);
        Image seen = shown(*texture);
        EXPECT_EQ(seen.pixel(0, 0), (Color32{255, 0, 255, 255}));
        // Texels 0 and 2 of the bottom row differ, so the placeholder is a pattern and not one
        // flat colour.
        EXPECT_EQ(seen.pixel(2, 0), (Color32{255, 255, 255, 255}));
    }
    // A failed load_image replaces the 1 × 1 contents too, taking the placeholder's width.
    EXPECT_EQ(readable.width(), 8);
}

TEST_F(TextureTest, SvgIsRasterisedAtItsOwnOrARequestedSize) {
    TempDir dir;
    {
        std::ofstream svg(dir.file("half.svg"));
        svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4" viewBox="0 0 8 4">)"
               R"(<rect x="0" y="0" width="4" height="4" fill="#ff0000"/></svg>)";
    }
    auto natural = Texture::load(dir.file("half.svg"));
    ASSERT_FALSE(natural->is_placeholder());
    EXPECT_EQ(natural->width(), 8);
    EXPECT_EQ(natural->height(), 4);
    // Twice the natural size scales the picture by 2: the red square covers x 0 to 7 of 16, so (1,
    // 1) is inside it and (14, 6) is in the empty half.
    auto sized = Texture::load(dir.file("half.svg"), 16, 8);
    EXPECT_EQ(sized->width(), 16);
    EXPECT_EQ(sized->height(), 8);
    sized->set_filter(FilterMode::Point);
    Image seen = shown(*sized);
    EXPECT_EQ(seen.pixel(1, 1), kRed);
    EXPECT_EQ(seen.pixel(14, 6).a, 0) << "the right half of the picture is empty";
}

}  // namespace
}  // namespace lacq::test
