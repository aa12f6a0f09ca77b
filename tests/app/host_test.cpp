// The host's start-up order: the first scene's pictures, named early, are decoded while the
// display opens, so the first frame finds them ready to upload.
#include <gtest/gtest.h>

#include "app/host.h"
#include "engine/core/world.h"
#include "engine/render/sprite_library.h"

namespace lacq::app {
namespace {

TEST(HostTest, PicturesNamedEarlyAreDecodedAsItStartsAndUploadedByTheFirstFrame) {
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
        created.host->world().step();
        for (const char* name : {"splash/bg", "splash/logo"}) EXPECT_EQ(sprites.is_cached(name, 0.5f), early) << name;
    }
}

}  // namespace
}  // namespace lacq::app
