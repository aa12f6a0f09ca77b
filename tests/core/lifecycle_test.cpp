// Hook order, activation, finding, destroying and scene loads on a real World.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"

namespace lacq {
namespace {

// Drives a World through builds, steps, destroys and scene loads and compares the order in which
// behaviour hooks run. A Recorder appends its tag and the hook's name to g_events, which the whole
// file shares. The fixture empties the list before a test, and tests empty it again midway so that
// an expectation covers just the hooks called since then. The lists are compared whole, so an
// extra, missing or reordered hook fails the test.
std::vector<std::string> g_events;

class Recorder : public Behaviour {
public:
    explicit Recorder(std::string tag) : m_tag(std::move(tag)) {}
    void awake() override { g_events.push_back(m_tag + ".awake"); }
    void on_enable() override { g_events.push_back(m_tag + ".enable"); }
    void start() override { g_events.push_back(m_tag + ".start"); }
    void update() override { g_events.push_back(m_tag + ".update"); }
    void on_disable() override { g_events.push_back(m_tag + ".disable"); }
    void on_destroy() override { g_events.push_back(m_tag + ".destroy"); }

private:
    std::string m_tag;
};

// Finds its partner by name in awake, which only works if awake runs after the whole build.
class FindsPartner : public Behaviour {
public:
    void awake() override { found = world().find("Partner") != nullptr; }
    bool found = false;
};

class LifecycleTest : public ::testing::Test {
protected:
    // The list is global and outlives a fixture, whose World runs disable and destroy hooks as it
    // is torn down after the test body. Without this clear, those events would open the next
    // test's list.
    void SetUp() override { g_events.clear(); }
    World world;
};

TEST_F(LifecycleTest, BuildAwakensInCreationOrderAfterTheWholeSceneExists) {
    FindsPartner* finder = nullptr;
    world.build([&] {
        // Finder is created before Partner, so awakening objects one by one as they are created
        // would leave found false.
        finder = &world.create("Finder").add<FindsPartner>();
        world.create("A").add<Recorder>("a");
        world.create("Partner").add<Recorder>("b");
        EXPECT_TRUE(g_events.empty()) << "awake ran during the build";
    });
    EXPECT_TRUE(finder->found);
    // Awake and enable run as a pair for one object before the next object's pair. Start is absent
    // because it waits for the first step.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));

    g_events.clear();
    world.step();
    world.step();
    // In the first step both starts come before either update; the second step adds updates alone.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update",
                                                   "a.update", "b.update"}));
}

TEST_F(LifecycleTest, InactiveObjectIsAwakenedOnFirstActivationOnly) {
    SceneObject* parent = nullptr;
    world.build([&] {
        parent = &world.create("Parent");
        world.create("Child", parent).add<Recorder>("c");
        // Switched off while the build is still running, so the child is under an inactive parent
        // when the build's hooks are called and gets none, not even awake.
        parent->set_active(false);
    });
    world.step();
    EXPECT_TRUE(g_events.empty());

    parent->set_active(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.awake", "c.enable"}));
    g_events.clear();
    // Off and on again without a step between them: both hooks run at once and awake is not
    // repeated. The first activation had no step after it, so start is still owed and comes in the
    // step below.
    parent->set_active(false);
    parent->set_active(true);
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.disable", "c.enable", "c.start", "c.update"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsAwakenedButNeitherStartedNorUpdated) {
    Recorder* r = nullptr;
    world.build([&] {
        r = &world.create("R").add<Recorder>("r");
        // Disabled before the build ends, on an active object: awake still runs, while enable,
        // start and update are held back.
        r->set_enabled(false);
    });
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.awake"}));
    g_events.clear();
    // Enabling calls the enable hook at once; start and update follow within the next step.
    r->set_enabled(true);
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.enable", "r.start", "r.update"}));
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeAwakensAtOnceAndStartsNextFrame) {
    SceneObject& o = world.create("O");
    world.step();
    o.add<Recorder>("late");
    // Outside build(), add() itself runs awake and enable before it returns.
    EXPECT_EQ(g_events, (std::vector<std::string>{"late.awake", "late.enable"}));
    world.step();
    EXPECT_EQ(g_events.back(), "late.update");
}

TEST_F(LifecycleTest, FindSeesActiveObjectsInCreationOrderAndFindPathSeesAll) {
    SceneObject& first = world.create("Twin");
    SceneObject& second = world.create("Twin");
    SceneObject& panel = world.create("Panel");
    SceneObject& button = world.create("Button", &panel);
    panel.set_active(false);

    // Both twins are active, so the older one wins. Once it is switched off the same name leads to
    // the second.
    EXPECT_EQ(world.find("Twin"), &first);
    first.set_active(false);
    EXPECT_EQ(world.find("Twin"), &second);
    EXPECT_EQ(world.find("Button"), nullptr) << "inactive parent hides the child";
    EXPECT_EQ(world.find_path("Panel/Button"), &button);
    // A single name is enough to reach a child and need not be a root's; unlike find(), the path
    // lookup also sees it under an inactive parent.
    EXPECT_EQ(world.find_path("Button"), &button);
    EXPECT_EQ(world.find_path("Panel/Nothing"), nullptr);
    EXPECT_EQ(button.path(), "Panel/Button");
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveObjects) {
    SceneObject& hidden = world.create("Hidden");
    hidden.add<Recorder>("h");
    // The hidden recorder is the older of the two, so a search that ignored activity would return
    // it instead of the shown one and count two.
    hidden.set_active(false);
    Recorder& shown = world.create("Shown").add<Recorder>("s");
    EXPECT_EQ(world.find_object_of_type<Recorder>(), &shown);
    EXPECT_EQ(world.find_objects_of_type<Recorder>().size(), 1u);
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    SceneObject& parent = world.create("Parent");
    parent.add<Recorder>("p");
    world.create("Child", &parent).add<Recorder>("c");
    // Uses up the start hooks, so the list below holds just the frame in which the objects go.
    world.step();
    g_events.clear();

    world.destroy(parent);
    // destroy() only asks: the child can still be found, and both objects get one more update
    // before they go. Then the parent's disable and destroy run, followed by the child's pair.
    EXPECT_NE(world.find("Child"), nullptr);
    world.step();
    EXPECT_EQ(world.find("Parent"), nullptr);
    EXPECT_EQ(world.find("Child"), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.update", "c.update", "p.disable", "p.destroy",
                                                   "c.disable", "c.destroy"}));
}

TEST_F(LifecycleTest, ObjectsAreFoundByIdUntilTheyGoAndAfterTheListClosesItsGaps) {
    // Every other object goes, and then most of the rest: enough gaps for the list to close them.
    std::vector<ObjectId> kept, gone;
    for (int i = 0; i < 400; ++i) {
        // Kept are the odd numbers from 301 to 399, 50 objects; the other 350 go.
        SceneObject& o = world.create("O" + std::to_string(i));
        (i % 2 == 0 || i < 300 ? gone : kept).push_back(o.id());
    }
    for (ObjectId id : gone) world.destroy(*world.get(id));
    EXPECT_NE(world.get(gone.front()), nullptr);  // until the end of the frame
    world.step();
    for (ObjectId id : gone) EXPECT_EQ(world.get(id), nullptr) << id;
    for (ObjectId id : kept) {
        // An assertion, not an expectation, because the next line dereferences the result.
        ASSERT_NE(world.get(id), nullptr) << id;
        // Closing gaps moves entries in the list, so a lookup still using an old position could
        // return a live but different object. Comparing the id catches that.
        EXPECT_EQ(world.get(id)->id(), id);
    }
    SceneObject& later = world.create("Later");
    EXPECT_EQ(world.get(later.id()), &later);
    // No object has been created since, so the next id up belongs to nobody, and neither does 0.
    EXPECT_EQ(world.get(later.id() + 1), nullptr);
    EXPECT_EQ(world.get(0), nullptr);
    EXPECT_EQ(world.object_count(), kept.size() + 1);
}

TEST_F(LifecycleTest, DestroyImmediateDuringUpdateStopsTheVictimsUpdateThisFrame) {
    class Killer : public Behaviour {
    public:
        void update() override {
            // Killer is older than Victim, so it updates first. Victim's start has already run by
            // then, because starts come before updates, and its disable and destroy run inside
            // this call.
            if (SceneObject* v = world().find("Victim")) world().destroy_immediate(*v);
        }
    };
    world.create("Killer").add<Killer>();
    world.create("Victim").add<Recorder>("v");
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"v.awake", "v.enable", "v.start", "v.disable", "v.destroy"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsExactlyTheKeptAliveObjects) {
    world.register_scene(0, "first", [](World& w) {
        SceneObject& keeper = w.create("Keeper");
        w.create("KeeperChild", &keeper);
        // Only the root is marked, yet its child survives the load with it.
        w.keep_alive(keeper);
        w.create("Local").add<Recorder>("local");
    });
    world.register_scene(1, "second", [](World& w) { w.create("Fresh").add<Recorder>("fresh"); });
    world.load_scene_now(0);
    // Uses up the local object's start, which would otherwise show in the list checked below.
    world.step();

    world.load_scene(1);
    EXPECT_NE(world.find("Local"), nullptr) << "a load waits for the end of the frame";
    g_events.clear();
    world.step();
    EXPECT_EQ(world.scene_index(), 1);
    EXPECT_EQ(world.find("Local"), nullptr);
    ASSERT_NE(world.find("Keeper"), nullptr);
    EXPECT_NE(world.find("KeeperChild"), nullptr);
    EXPECT_NE(world.find("Fresh"), nullptr);
    EXPECT_EQ(world.find("Keeper")->scene_index(), SceneObject::kPersistent);
    // The old scene gets its full update before it goes, and the new scene is built after that.
    // Fresh is awake and enabled by the end of the step, but its start waits for the next one.
    EXPECT_EQ(g_events, (std::vector<std::string>{"local.update", "local.disable", "local.destroy",
                                                   "fresh.awake", "fresh.enable"}));
}

// Runs whatever the test gives it, once, at its next update.
class Hook : public Behaviour {
public:
    std::function<void()> once;
    void update() override {
        // Emptying the member before the call makes it run once, lets the callable set a new one,
        // and keeps it alive in f should it destroy this hook's object. An empty function tests
        // false and is skipped.
        if (auto f = std::exchange(once, nullptr)) f();
    }
};

TEST_F(LifecycleTest, ObjectActivatedDuringUpdateStartsNextFrameInCreationOrder) {
    SceneObject* early = nullptr;
    world.build([&] {
        early = &world.create("Early");
        early->add<Recorder>("e");
        early->set_active(false);
        world.create("Switch").add<Hook>().once = [&] { early->set_active(true); };
        world.create("Late").add<Recorder>("l");
    });
    g_events.clear();
    world.step();
    // Activation inside Switch's update runs e.awake and e.enable on the spot. The start pass is
    // over by then, so Early gets neither start nor update in this frame, though Late still
    // updates.
    EXPECT_EQ(g_events, (std::vector<std::string>{"l.start", "e.awake", "e.enable", "l.update"}));
    g_events.clear();
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"e.start", "e.update", "l.update"}));
}

TEST_F(LifecycleTest, BehaviourAddedDuringUpdateToAnOlderObjectUpdatesInThatObjectsPlace) {
    SceneObject& old = world.create("Old");
    old.add<Recorder>("o");
    // Runs after Old has had its turn to update, so n is awakened and enabled here but has to wait
    // a frame for its start.
    world.create("Adder").add<Hook>().once = [&] { old.add<Recorder>("n"); };
    world.create("Young").add<Recorder>("y");
    g_events.clear();
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"o.start", "y.start", "o.update", "n.awake", "n.enable",
                                                   "y.update"}));
    g_events.clear();
    world.step();
    // The new behaviour updates after o, its elder on the same object, and before y, although y
    // was added to the world earlier. Order goes by object first.
    EXPECT_EQ(g_events, (std::vector<std::string>{"n.start", "o.update", "n.update", "y.update"}));
}

TEST_F(LifecycleTest, DeactivatedOrMovedUnderAnInactiveParentDuringTheFrameMissesThatUpdate) {
    SceneObject& hidden = world.create("Hidden");
    hidden.set_active(false);
    // Created before A and B, so its update takes them out of the running before their turns come.
    Hook& hook = world.create("Hook").add<Hook>();
    SceneObject& a = world.create("A");
    a.add<Recorder>("a");
    SceneObject& b = world.create("B");
    b.add<Recorder>("b");
    world.step();
    g_events.clear();

    hook.once = [&] {
        a.set_active(false);
        b.transform().set_parent(&hidden.transform());
    };
    world.step();
    // Moving under an inactive parent calls no hooks, as ever; it only stops the updates.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.disable"}));
    EXPECT_FALSE(b.active_in_hierarchy());
    EXPECT_EQ(world.find("B"), nullptr);

    g_events.clear();
    // Back at the top level B updates again without an enable, just as it left without a disable.
    // A gets its enable from set_active(), but no second start.
    b.transform().set_parent(nullptr);
    a.set_active(true);
    EXPECT_TRUE(b.active_in_hierarchy());
    world.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enable", "a.update", "b.update"}));
}

TEST_F(LifecycleTest, TearingDownAWorldRunsEveryHookOnceAndLeavesNothingRunning) {
    // Held by pointer so the test can end the world itself and then read what the hooks wrote.
    auto world_ptr = std::make_unique<World>();
    World& w = *world_ptr;
    SceneObject* root = nullptr;
    for (int i = 0; i < 300; ++i) {
        // Each tenth object is a root and the nine after it are its children. The parent argument
        // is read before root is moved on to the new object.
        SceneObject& o = w.create("O" + std::to_string(i), i % 10 == 0 ? nullptr : root);
        if (i % 10 == 0) root = &o;
        o.add<Recorder>("r");
    }
    w.step();
    // Every third object: ten roots with their children, and three children of each other root.
    for (int i = 0; i < 300; i += 3)
        if (SceneObject* o = w.find_path("O" + std::to_string(i))) w.destroy_immediate(*o);
    // Ten roots with nine children each make 100, and three children of each of the other 20 roots
    // make 60, so 300 - 160 = 140 remain.
    EXPECT_EQ(w.object_count(), 140u);
    EXPECT_EQ(w.objects().size(), 140u);
    w.step();
    g_events.clear();
    world_ptr.reset();
    // One destroy and one disable for each survivor; those destroyed earlier must not be called
    // again.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.destroy"), 140);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.disable"), 140);
}

TEST(TransformTest, SiblingIndicesFollowMovesAndDestroys) {
    World world;
    SceneObject& parent = world.create("Parent");
    std::vector<SceneObject*> kids;
    for (int i = 0; i < 5; ++i) kids.push_back(&world.create("K" + std::to_string(i), &parent));
    kids[4]->transform().set_sibling_index(1);  // K0 K4 K1 K2 K3
    world.destroy_immediate(*kids[1]);          // K0 K4 K2 K3
    kids[0]->transform().set_parent(nullptr);   // K4 K2 K3
    std::vector<std::string> names;
    for (Transform* t : parent.transform().children()) {
        // The index a child reports and its place in the parent's list must agree after moves and
        // removals, whichever of the two is asked.
        EXPECT_EQ(parent.transform().child(static_cast<size_t>(t->sibling_index())), t);
        names.push_back(t->object().name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"K4", "K2", "K3"}));
    // A transform without a parent reports 0, even though Parent is an older root.
    EXPECT_EQ(kids[0]->transform().sibling_index(), 0);
}

TEST(TransformTest, WorldMatrixAndPointConversionFollowTheHierarchy) {
    World world;
    SceneObject& parent = world.create("Parent");
    SceneObject& child = world.create("Child", &parent);
    parent.transform().set_local_position({100, 50, 0});
    parent.transform().set_local_rotation(90);
    parent.transform().set_local_scale({2, 2, 1});
    child.transform().set_local_position({10, 0, 0});
    child.transform().set_local_scale({0.5f, 3, 1});

    // The child's offset (10, 0) is scaled by 2 to (20, 0), turned by 90 degrees to (0, 20) and
    // moved by (100, 50), giving (100, 70).
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 100, 1e-4);
    EXPECT_NEAR(p.y, 70, 1e-4);
    // Scales multiply along the chain: 2 x 0.5 = 1 and 2 x 3 = 6.
    Vec3 s = child.transform().lossy_scale();
    EXPECT_FLOAT_EQ(s.x, 1);
    EXPECT_FLOAT_EQ(s.y, 6);
    Vec3 back = child.transform().inverse_transform_point(child.transform().transform_point({3, 4, 0}));
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, 4, 1e-4);

    // Without keep_world the local values would stand and the child would jump to (10, 0) with no
    // rotation.
    child.transform().set_parent(nullptr, /*keep_world=*/true);
    EXPECT_NEAR(child.transform().position().x, 100, 1e-4);
    EXPECT_NEAR(child.transform().position().y, 70, 1e-4);
    EXPECT_NEAR(child.transform().rotation(), 90, 1e-4);
}

}  // namespace
}  // namespace lacq
