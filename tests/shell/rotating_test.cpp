// The spinner turns by a fixed step per frame, not per second.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "game/shell/rotating.h"

namespace lacq::game {
namespace {

TEST(Rotating, TurnsExactlyTenDegreesEveryFrameWhateverTheFrameTime) {
    World world;
    SceneObject& spinner = world.create("Loading");
    spinner.add<rotating>();
    spinner.transform().set_local_position({3, 4, 0});
    world.step();
    // Scale 0 stops game time altogether, and the spinner must still turn, so the step cannot
    // depend on scaled time.
    for (float scale : {1.0f, 0.25f, 3.0f, 0.0f}) {
        world.time().set_time_scale(scale);
        for (int i = 0; i < 100; ++i) {
            float before = spinner.transform().local_rotation();
            world.step();
            // An angle that wraps from 350 to 0 gives a difference of -350, and adding 360 makes
            // it 10. Whole degrees are exact in a float, which allows the exact comparison.
            float turned = std::fmod(spinner.transform().local_rotation() - before + 360.0f, 360.0f);
            ASSERT_EQ(turned, 10.0f) << "time scale " << scale << ", frame " << i;
        }
    }
    EXPECT_EQ(spinner.transform().local_position(), (Vec3{3, 4, 0}));
    EXPECT_EQ(spinner.transform().local_scale(), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace lacq::game
