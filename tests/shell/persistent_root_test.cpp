// First-run saved state: written once per installation, by the one live PersistentRoot.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/shell/PersistentRoot.h"
#include "game/shell/catalogue.h"
#include "tests/support/temp_dir.h"

namespace lacq::game {
namespace {

// One launch of the game: scene 0 holds the PersistentRoot, scene 1 holds another copy.
struct Launch {
    World world;
    explicit Launch(const std::string& prefs_path) {
        // The store goes in before any scene loads, because the PersistentRoot that scene 0
        // creates puts its first-run keys there.
        world.set_prefs(std::make_unique<PrefStore>(prefs_path));
        world.register_scene(0, "splash", [](World& w) { w.create("PersistentRoot").add<PersistentRoot>(); });
        world.register_scene(1, "later", [](World& w) { w.create("PersistentRoot").add<PersistentRoot>(); });
        world.load_scene_now(0);
        world.run_frames(2);  // the first frame, then the save made once it is on screen
    }
};

// gtest builds a new fixture for each test, so each starts with an empty folder. dir must stay
// declared above path, whose initialiser uses it.
struct PersistentRootTest : ::testing::Test {
    test::TempDir dir;
    std::string path = dir.file("prefs.db");
};

TEST_F(PersistentRootTest, FirstLaunchWritesAndSavesTheFirstRunState) {
    { Launch launch(path); }
    // The launch's world is gone by now, so this second store sees only what reached the file, not
    // values left in memory.
    PrefStore saved(path);
    EXPECT_EQ(saved.get_int("settingsDone166"), 24179);
    EXPECT_TRUE(saved.has_key("playingvalue"));
    EXPECT_TRUE(saved.has_key("tutorial"));
    // The three keys checked above plus one lock key for each of the 103 catalogue items; a stray
    // extra key fails here.
    EXPECT_EQ(saved.values().size(), 3u + 103u);

    int locked = 0;
    for (const CatalogueFamily& f : kCatalogueFamilies)
        for (int i = 0; i < f.count; ++i) {
            std::string key = lock_key(f.prefix, i);
            ASSERT_TRUE(saved.has_key(key)) << key;
            EXPECT_EQ(saved.get_int(key), i >= f.first_locked ? 1 : 0) << key;
            locked += saved.get_int(key);
        }
    // Lock values are 0 or 1, so their sum counts the locked items: 71 of 103, which leaves 32
    // open from the start.
    EXPECT_EQ(locked, 71);
    // Spelled out rather than built with lock_key, so a change to the key format shows up even
    // though the loop above would follow it.
    EXPECT_EQ(saved.get_int("color3"), 0);
    EXPECT_EQ(saved.get_int("color4"), 1);
    EXPECT_EQ(saved.get_int("pattren4"), 1);
}

TEST_F(PersistentRootTest, SecondLaunchRewritesNothing) {
    { Launch launch(path); }
    {
        PrefStore progress(path);
        progress.set_int("playingvalue", 5);
        progress.set_int("bg3", 0);
        progress.save();
    }
    Launch second(path);
    EXPECT_EQ(second.world.prefs().pending_changes(), 0u);
    // These two values tell a skipped first run from one that ran and saved again: a rerun would
    // put playingvalue back to 0.
    EXPECT_EQ(second.world.prefs().get_int("playingvalue"), 5);
    EXPECT_EQ(second.world.prefs().get_int("bg3"), 0);
}

TEST_F(PersistentRootTest, RemovingOnlyTheMarkerResetsTheFirstRunKeysAndNothingElse) {
    { Launch launch(path); }
    {
        // Rebuild the store without the marker but with progress and other keys.
        PrefStore old(path);
        // The old store has already read the file, so its values survive the removal while the
        // edited one starts empty.
        std::filesystem::remove(path);
        PrefStore edited(path);
        for (auto& [key, value] : old.values())
            if (key != "settingsDone166") edited.set_int(key, std::get<int32_t>(value));
        edited.set_int("playingvalue", 9);
        edited.set_int("tutorial", 1);
        edited.set_int("bg4", 0);
        edited.set_int("Image", 1);
        edited.set_int("ringtutorial", 1);
        edited.save();
    }
    { Launch launch(path); }
    PrefStore saved(path);
    EXPECT_EQ(saved.get_int("settingsDone166"), 24179);
    EXPECT_EQ(saved.get_int("playingvalue"), 0);
    EXPECT_EQ(saved.get_int("tutorial"), 0);
    EXPECT_EQ(saved.get_int("bg4"), 1);
    // Image and ringtutorial are not first-run keys, so they keep their 1, while the three keys
    // above went back to their first-run values.
    EXPECT_EQ(saved.get_int("Image"), 1);
    EXPECT_EQ(saved.get_int("ringtutorial"), 1);
}

TEST_F(PersistentRootTest, SecondCopyDestroysItselfAndWritesNothing) {
    Launch launch(path);
    PersistentRoot* first = PersistentRoot::instance;
    ASSERT_NE(first, nullptr);
    launch.world.prefs().set_int("settingsDone166", 1);  // so a copy's first run would show
    launch.world.prefs().save();
    // A first run by the copy would turn this 7 into 0.
    launch.world.prefs().set_int("playingvalue", 7);

    launch.world.load_scene(1);
    launch.world.run_frames(2);
    EXPECT_EQ(PersistentRoot::instance, first);
    EXPECT_EQ(launch.world.find_objects_of_type<PersistentRoot>().size(), 1u);
    EXPECT_EQ(launch.world.prefs().get_int("playingvalue"), 7);
    // The survivor belongs to no numbered scene, which is how it outlived the change from scene 0
    // to scene 1.
    EXPECT_EQ(launch.world.find("PersistentRoot")->scene_index(), SceneObject::kPersistent);
}

TEST_F(PersistentRootTest, InstanceIsClearedWhenItsObjectGoes) {
    {
        Launch launch(path);
        EXPECT_NE(PersistentRoot::instance, nullptr);
    }
    // The pointer is static, so one left behind would dangle into the next test's launch in the
    // same process.
    EXPECT_EQ(PersistentRoot::instance, nullptr);
}

}  // namespace
}  // namespace lacq::game
