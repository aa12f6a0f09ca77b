// Keyframe clips and preset tweens posing real scene objects in game time.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/fadeable.h"
#include "engine/anim/tween_animation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace lacq {
namespace {

// Stands in for a UI image: something with an alpha.
class Swatch : public Component, public Fadeable {
public:
    float alpha() const override { return m_alpha; }
    void set_alpha(float a) override { m_alpha = a; }

private:
    // Starts opaque, which the fade test relies on: its tween begins from this 1, and the yoyo has
    // to end on exactly 1 again.
    float m_alpha = 1;
};

struct EaseCase {
    Ease curve;
    float t;
    float expected;
};

// Both ends are checked for every row, and the row adds an inner point. InOutQuad is sampled on
// each side of its middle because the halves use different formulas: 2 * 0.25 * 0.25 = 0.125 and 1
// - 2 * 0.25 * 0.25 = 0.875. Step is still 0 at 0.99, and OutBack is already above 1 at 0.7, so
// code that uses ease() must not assume a result between 0 and 1.
TEST(Ease, CurvesStartAtZeroEndAtOneAndBendAsNamed) {
    const EaseCase cases[] = {
        {Ease::Linear, 0.25f, 0.25f},  {Ease::InQuad, 0.5f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::Step, 0.99f, 0.0f},
        {Ease::OutBack, 0.7f, 1.0802f},
    };
    for (const EaseCase& c : cases) {
        EXPECT_NEAR(ease(c.curve, 0), 0, 1e-6) << static_cast<int>(c.curve);
        EXPECT_NEAR(ease(c.curve, 1), 1, 1e-6) << static_cast<int>(c.curve);
        EXPECT_NEAR(ease(c.curve, c.t), c.expected, 1e-3) << static_cast<int>(c.curve) << " at " << c.t;
    }
}

// SetUp spends frame 0 before a test adds its animation, so n frames run after that are n / 60 s
// of game time and the frame counts below can be read as times. gtest builds a new fixture for
// each test, so no pose or clock carries over.
struct AnimTest : ::testing::Test {
    World world;
    SceneObject* obj = nullptr;
    Swatch* swatch = nullptr;
    void SetUp() override {
        obj = &world.create("Ring");
        swatch = &obj->add<Swatch>();
        world.step();  // frame 0, time 0
    }
    Transform& tr() { return obj->transform(); }
};

TEST_F(AnimTest, ClipPosesEveryChannelAtTheChosenTimesAndStopsOnItsLastPose) {
    auto& anim = obj->add<Animation>();
    // The ease on a key shapes the stretch leading up to that key, not the one after it: the Step
    // on the 0.25 s key holds 0 degrees until then, and the stretch from 90 to 180 is linear
    // again.
    anim.add_clip(AnimationClip("Ring1")
                      .position({{0, {0, 0, 0}}, {0.5f, {100, -40, 0}}})
                      .scale({{0, {1, 1, 1}}, {0.5f, {2, 2, 1}, Ease::OutQuad}})
                      .rotation({{0, 0}, {0.25f, 90, Ease::Step}, {0.5f, 180}})
                      .alpha({{0.25f, 1}, {0.5f, 0}}));
    anim.play("Ring1");
    EXPECT_EQ(tr().local_position(), (Vec3{0, 0, 0}));

    world.run_frames(6);  // 0.1 s
    EXPECT_NEAR(tr().local_position().x, 20, 1e-3);
    EXPECT_NEAR(tr().local_rotation(), 0, 1e-3) << "a step key holds the value before it";
    EXPECT_NEAR(swatch->alpha(), 1, 1e-6) << "before its first key a track holds that key's value";

    // Position has gone 0.3 / 0.5 = 0.6 of its way, giving 60 and -24, and scale eases the same
    // 0.6. Rotation and alpha are between their keys at 0.25 and 0.5 s, so they are only 0.05 /
    // 0.25 = 0.2 along: 108 degrees and alpha 0.8.
    world.run_frames(12);  // 0.3 s
    EXPECT_NEAR(tr().local_position().x, 60, 1e-3);
    EXPECT_NEAR(tr().local_position().y, -24, 1e-3);
    EXPECT_NEAR(tr().local_scale().x, 1 + ease(Ease::OutQuad, 0.6f), 1e-3);
    EXPECT_NEAR(tr().local_scale().z, 1, 1e-6);
    EXPECT_NEAR(tr().local_rotation(), 90 + 90 * 0.2f, 1e-2);
    EXPECT_NEAR(swatch->alpha(), 0.8f, 1e-3);
    EXPECT_TRUE(anim.is_playing("Ring1"));

    // 6 + 12 + 13 = 31 frames are about 0.517 s, just beyond the last keys at 0.5 s. The
    // comparisons turn exact here because the clip must land on its last keys and not merely near
    // them.
    world.run_frames(13);  // past the end
    EXPECT_FALSE(anim.is_playing());
    EXPECT_EQ(tr().local_position(), (Vec3{100, -40, 0}));
    EXPECT_EQ(swatch->alpha(), 0);
    world.run_frames(10);
    EXPECT_EQ(tr().local_position(), (Vec3{100, -40, 0}));

    anim.play("Ring1");  // restarts, posed at once
    EXPECT_EQ(tr().local_position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(swatch->alpha(), 1);
}

TEST_F(AnimTest, ClipLeavesChannelsItDoesNotAnimateAndUnknownNamesChangeNothing) {
    tr().set_local_position({5, 6, 7});
    auto& anim = obj->add<Animation>();
    anim.add_clip(AnimationClip("homeBtnOut").track(Channel::PositionX, {{0, 0}, {0.2f, -300, Ease::OutBack}}));
    anim.play("homeBtnOut");
    // 0.5 s is well past the 0.2 s clip, so the OutBack overshoot is over and x rests on -300. Y
    // and z keep the 6 and 7 set before, as the clip has a track for x alone.
    world.run_frames(30);
    EXPECT_EQ(tr().local_position(), (Vec3{-300, 6, 7}));

    Log::set_stderr_enabled(false);
    // Lines are counted even while stderr is switched off, so the test can stay quiet and still
    // require exactly one message for the unknown name.
    size_t first = Log::line_count();
    anim.play("homeBtnIn");
    Log::set_stderr_enabled(true);
    EXPECT_EQ(Log::line_count() - first, 1u);
    EXPECT_EQ(anim.current(), "homeBtnOut");
    EXPECT_EQ(tr().local_position(), (Vec3{-300, 6, 7}));
}

TEST_F(AnimTest, LoopingClipWrapsAndFreezesWhileDisabled) {
    auto& anim = obj->add<Animation>();
    anim.add_clip(AnimationClip("Stars", true).rotation({{0, 0}, {1, 360}}));
    anim.set_autoplay("Stars");
    anim.set_enabled(false);
    anim.set_enabled(true);  // the first enable after awake does not count twice
    EXPECT_TRUE(anim.is_playing("Stars"));
    // One turn takes 1 s, so after 1.25 s the clip has wrapped once and stands a quarter into its
    // second turn: 0.25 * 360 = 90.
    world.run_frames(75);  // 1.25 s
    EXPECT_NEAR(tr().local_rotation(), 90, 1e-2);

    anim.set_enabled(false);
    world.run_frames(40);
    EXPECT_NEAR(tr().local_rotation(), 90, 1e-2) << "frozen while disabled";
    anim.set_enabled(true);
    // Another 0.25 s adds 90 degrees to the frozen 90. Had the 40 disabled frames counted, the
    // angle would be 60 instead of 180.
    world.run_frames(15);
    EXPECT_NEAR(tr().local_rotation(), 180, 1e-2) << "carries on from the frozen pose";
}

TEST_F(AnimTest, TweenWaitsItsDelayRunsWithItsEaseAndCompletesOnce) {
    auto& tw = obj->add<TweenAnimation>(TweenSettings{
        .type = TweenType::Move, .to = {100, 0, 0}, .duration = 1, .delay = 0.5f, .ease = Ease::Linear});
    int completed = 0;
    // Subscribing after the autoplay start misses nothing, because completion can come only once
    // frames run.
    tw.on_complete().subscribe([&] { ++completed; });
    EXPECT_TRUE(tw.is_playing()) << "autoplay on enable";
    world.run_frames(30);
    EXPECT_NEAR(tr().local_position().x, 0, 1e-3);
    world.run_frames(30);  // 1.0 s: half way
    EXPECT_NEAR(tr().local_position().x, 50, 1e-3);
    // 91 frames are about 1.517 s, past the 0.5 s delay and the 1 s body together.
    world.run_frames(31);
    EXPECT_EQ(tr().local_position().x, 100);
    EXPECT_FALSE(tw.is_playing());
    EXPECT_EQ(completed, 1);
    world.run_frames(10);
    EXPECT_EQ(completed, 1);

    tw.play();  // a finished tween stays finished
    EXPECT_FALSE(tw.is_playing());
}

TEST_F(AnimTest, BackwardsPlayReturnsToTheStartWithoutTheDelay) {
    tr().set_local_scale({1, 1, 1});
    auto& tw = obj->add<TweenAnimation>(TweenSettings{
        .type = TweenType::Scale, .to = {2, 3, 1}, .duration = 0.5f, .delay = 2, .ease = Ease::OutQuad});
    int rewound = 0;
    tw.on_rewound().subscribe([&] { ++rewound; });
    // 3 s covers the 2 s delay and the 0.5 s body, so the tween has finished before it is turned
    // round.
    world.run_frames(180);
    ASSERT_EQ(tr().local_scale(), (Vec3{2, 3, 1}));

    tw.play_backwards();
    world.run_frames(15);  // 0.25 s back
    // Playing backwards retraces the same curve rather than easing afresh from the end: at half
    // way OutQuad gives 0.75, so y is 1 + 2 * 0.75 = 2.5 in both directions.
    EXPECT_NEAR(tr().local_scale().y, 1 + 2 * ease(Ease::OutQuad, 0.5f), 1e-3);
    world.run_frames(16);
    EXPECT_EQ(tr().local_scale(), (Vec3{1, 1, 1}));
    EXPECT_FALSE(tw.is_playing());
    EXPECT_EQ(rewound, 1);

    tw.play();  // forwards again from the start; the delay was waited already
    world.run_frames(15);
    EXPECT_NEAR(tr().local_scale().y, 1 + 2 * ease(Ease::OutQuad, 0.5f), 1e-3);
}

TEST_F(AnimTest, PauseHoldsRewindResetsAndRestartWaitsTheDelayAgain) {
    auto& tw = obj->add<TweenAnimation>(TweenSettings{
        .type = TweenType::Rotate, .to = {90, 0, 0}, .duration = 1, .delay = 0.5f, .ease = Ease::Linear,
        .autoplay = false});
    EXPECT_FALSE(tw.is_playing());
    tw.play();
    // Of this 1 s the first half is the delay, which leaves half of the body: 45 of 90 degrees.
    world.run_frames(60);  // 0.5 s into the body
    EXPECT_NEAR(tr().local_rotation(), 45, 1e-3);
    tw.pause();
    world.run_frames(30);
    EXPECT_NEAR(tr().local_rotation(), 45, 1e-3);
    tw.play();
    // Play after a pause goes straight on, without the delay: 0.5 s + 0.25 s of the body is 67.5
    // degrees.
    world.run_frames(15);
    EXPECT_NEAR(tr().local_rotation(), 67.5f, 1e-3);

    tw.rewind();
    EXPECT_EQ(tr().local_rotation(), 0);
    EXPECT_FALSE(tw.is_playing());
    tw.play();
    world.run_frames(30);
    EXPECT_NEAR(tr().local_rotation(), 0, 1e-3) << "the delay again after a rewind";
}

TEST_F(AnimTest, YoyoLoopsGoThereAndBackAndEndlessLoopsNeverComplete) {
    auto& yoyo = obj->add<TweenAnimation>(TweenSettings{
        .type = TweenType::Fade, .to = {0, 0, 0}, .duration = 1, .ease = Ease::Linear, .loops = 2,
        .loop_type = LoopType::Yoyo});
    world.run_frames(30);
    EXPECT_NEAR(swatch->alpha(), 0.5f, 1e-3);
    world.run_frames(60);  // 1.5 s: half way back
    EXPECT_NEAR(swatch->alpha(), 0.5f, 1e-3);
    // 121 frames are just over 2 s. The two loops are one trip out and one back, so the tween ends
    // on its starting alpha, not on its target.
    world.run_frames(31);
    EXPECT_EQ(swatch->alpha(), 1);
    EXPECT_FALSE(yoyo.is_playing());

    SceneObject& spinner = world.create("Spinner");
    auto& endless = spinner.add<TweenAnimation>(TweenSettings{
        .type = TweenType::Rotate, .to = {360, 0, 0}, .duration = 1, .ease = Ease::Linear, .loops = -1});
    int completed = 0;
    endless.on_complete().subscribe([&] { ++completed; });
    // Ten whole turns and a quarter of the next, so the angle reads 90 and completion has had ten
    // chances to fire wrongly.
    world.run_frames(615);  // 10.25 s
    EXPECT_NEAR(spinner.transform().local_rotation(), 90, 1e-2);
    EXPECT_TRUE(endless.is_playing());
    EXPECT_EQ(completed, 0);
}

TEST_F(AnimTest, PunchSwingsAroundTheStartAndComesToRestOnIt) {
    tr().set_local_scale({1, 1, 1});
    obj->add<TweenAnimation>(TweenSettings{
        .type = TweenType::PunchScale, .to = {0.3f, 0.3f, 0}, .duration = 0.5f, .ease = Ease::Linear});
    float widest = 0;
    // 40 frames outlast the 30 of the punch, so the exact check after the loop sees the scale at
    // rest. The widest swing is kept because the upper bound alone would also pass if nothing
    // moved.
    for (int i = 0; i < 40; ++i) {
        world.step();
        widest = std::max(widest, std::abs(tr().local_scale().x - 1));
        EXPECT_LE(std::abs(tr().local_scale().x - 1), 0.3f + 1e-4);
    }
    EXPECT_GT(widest, 0.15f);
    EXPECT_EQ(tr().local_scale(), (Vec3{1, 1, 1}));
}

TEST_F(AnimTest, DisabledTweenIsFrozenAndAutoplayRestartsItOnEnable) {
    tr().set_local_position({10, 0, 0});
    auto& tw = obj->add<TweenAnimation>(TweenSettings{
        .type = TweenType::Move, .to = {20, 0, 0}, .duration = 1, .ease = Ease::Linear});
    world.run_frames(30);
    EXPECT_NEAR(tr().local_position().x, 15, 1e-3);
    obj->set_active(false);
    world.run_frames(30);
    EXPECT_NEAR(tr().local_position().x, 15, 1e-3);
    obj->set_active(true);
    // The start stays the 10 captured at first. Had it been captured again on enable, the tween
    // would begin at 15, where it was frozen.
    EXPECT_EQ(tr().local_position().x, 10) << "restarted from its captured start";
    world.run_frames(15);
    // A quarter of the way from 10 to 20 is 12.5, which shows that the restart also set the
    // elapsed time back to zero.
    EXPECT_NEAR(tr().local_position().x, 12.5f, 1e-3);
    EXPECT_TRUE(tw.is_playing());
}

}  // namespace
}  // namespace lacq
