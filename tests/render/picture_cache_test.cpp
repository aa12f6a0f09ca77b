// Decoded pictures kept on disk: a picture comes back as it was stored, for the same file
// bytes and size only; a damaged entry or a folder that cannot be written only costs a decode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/picture_cache.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;

Image picture(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.set_pixel(x, y, {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 7, static_cast<uint8_t>(200 + x)});
    return image;
}

TEST(PictureCache, a_picture_comes_back_only_for_the_same_file_and_size) {
    test::TempDir dir;
    PictureCache cache((dir.path() / "pictures").string());
    const std::vector<uint8_t> drawing{'<', 's', 'v', 'g', '>', 1, 2, 3};
    std::vector<uint8_t> edited = drawing;
    edited.back() = 4;
    Image stored = picture(5, 3);
    EXPECT_FALSE(cache.find("a.svg", drawing, 5, 3)) << "nothing before it is stored";
    cache.store("a.svg", drawing, stored);
    std::optional<Image> found = cache.find("a.svg", drawing, 5, 3);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pixels(), stored.pixels());
    EXPECT_FALSE(cache.find("a.svg", edited, 5, 3)) << "an edited drawing";
    EXPECT_FALSE(cache.find("a.svg", drawing, 10, 6)) << "another size";
    EXPECT_FALSE(cache.find("b.svg", drawing, 5, 3)) << "another file";

    // Every entry cut short or overwritten is ignored; storing again mends it.
    for (const auto& entry : fs::directory_iterator(dir.path() / "pictures")) {
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "LQPICT01 not a picture";
    }
    EXPECT_FALSE(cache.find("a.svg", drawing, 5, 3));
    cache.store("a.svg", drawing, stored);
    EXPECT_TRUE(cache.find("a.svg", drawing, 5, 3));
}

TEST(PictureCache, a_folder_that_cannot_be_written_keeps_nothing_and_says_so_once) {
    test::TempDir dir;
    std::ofstream(dir.file("file")) << "x";
    PictureCache cache(dir.file("file") + "/pictures");  // under a file: never a folder
    const std::vector<uint8_t> drawing{1, 2, 3};
    size_t first = Log::line_count();
    Log::set_stderr_enabled(false);
    cache.store("a.svg", drawing, picture(2, 2));
    cache.store("b.svg", drawing, picture(2, 2));
    Log::set_stderr_enabled(true);
    EXPECT_FALSE(cache.find("a.svg", drawing, 2, 2));
    EXPECT_EQ(Log::line_count() - first, 1u);
    EXPECT_FALSE(PictureCache("").enabled());
}

}  // namespace
}  // namespace lacq
