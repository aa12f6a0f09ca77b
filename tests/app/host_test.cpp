// The host's start-up order: the first scene's pictures, named early, are decoded while the
// display opens, so the first frames find them ready to upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "app/host.h"
#include "engine/core/world.h"
#include "engine/render/sprite_library.h"

namespace lacq::app {
namespace {

TEST(HostTest, PicturesNamedEarlyAreDecodedAsItStartsAndUploadedFromTheFirstFrame) {
    for (bool early : {false, true}) {
        SCOPED_TRACE(early);
        HostOptions options;
        options.headless = true;
        if (early) options.early_sprites = {"splash/bg", "splash/logo"};
        Host::Created created = Host::create(options);
        ASSERT_TRUE(created) << created.error;
        SpriteLibrary& sprites = created.host->sprites();
        sprites.wait_idle();
        EXPECT_FALSE(sprites.is_cached("splash/bg", 0.5f)) << "uploaded before any frame";
        // Each frame uploads what fits in its few milliseconds, one picture at least: on a busy
        // machine the second may go up with the next frame.
        const char* names[] = {"splash/bg", "splash/logo"};
        auto uploaded = [&] {
            return std::count_if(std::begin(names), std::end(names),
                                 [&](const char* n) { return sprites.is_cached(n, 0.5f); });
        };
        created.host->world().step();
        EXPECT_GE(uploaded(), early ? 1 : 0) << "the first frame uploads";
        created.host->world().step();
        EXPECT_EQ(uploaded(), early ? 2 : 0) << "and the next the rest";
    }
}

}  // namespace
}  // namespace lacq::app
