#pragma once
// The world owns every scene object of the running game, loads scenes by build index and runs
// the frame. One frame, in order:
//
//   1. main-thread completions posted by worker threads
//   2. systems' begin_frame (input and widget events)
//   3. start of every behaviour not yet started, then update of every behaviour
//   4. due routines, then due delayed calls; objects destroyed "at end of frame" go here
//   5. systems' render (cameras, each camera's on_post_render hooks, overlay canvases)
//   6. end-of-frame routines, then systems' end_of_frame (screen captures)
//   7. systems' present
//   8. remaining deferred destroys, then a pending scene load
//
// A scene load destroys every object that is not kept alive (their routines end with them),
// then runs the scene's builder; the objects it built are awakened after the whole scene is
// built, in creation order, so an awake() may find any object of its own scene.
//
// The frame's cost follows what is due, not the scene's size: the world keeps the list of
// behaviours to start and update (awakened ones on objects active in the hierarchy, in
// creation order) up to date as objects are created, activated, deactivated, reparented and
// destroyed and components attached, and it keeps the scene indexes frame systems ask for
// (World::index, scene_index.h) up to date the same way.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/frame_system.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/random.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_index.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/prefs/pref_store.h"

namespace lacq {

using SceneBuilder = std::function<void(World&)>;

class World {
public:
    explicit World(Time::Clock clock = Time::Clock::Virtual);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- services -------------------------------------------------------------------------
    Time& time() { return m_time; }
    Random& random() { return m_random; }
    MainThreadQueue& main_thread() { return m_main_thread; }
    PrefStore& prefs() { return *m_prefs; }
    void set_prefs(std::unique_ptr<PrefStore> prefs);
    Application& application() { return m_application; }
    RoutineScheduler& scheduler() { return m_scheduler; }
    void add_system(FrameSystem& system);
    void remove_system(FrameSystem& system);
    // The registered system of type T (input, display, audio, ...), or null.
    template <typename T>
    T* system() const {
        for (FrameSystem* s : m_systems)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // Every registered system that is a T, in the frame's order.
    template <typename T>
    std::vector<T*> systems() const {
        std::vector<T*> out;
        for (FrameSystem* s : m_systems)
            if (auto* t = dynamic_cast<T*>(s)) out.push_back(t);
        return out;
    }

    // Services that are not frame systems (asset libraries, platform services): one object
    // per type, owned elsewhere and outliving the world's use of it.
    template <typename T>
    void provide(T& service) {
        m_services[std::type_index(typeid(T))] = &service;
    }
    template <typename T>
    T* service() const {
        auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Runs `task` on the main thread at the next frame, unless the object is gone by then, in
    // which case the late completion is dropped and logged. Callable from any thread.
    void post_for(ObjectId owner, std::string what, std::function<void()> task);

    // --- objects --------------------------------------------------------------------------
    // A new active object in the current scene (or the scene being built), under `parent`.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    SceneObject* get(ObjectId id) const;

    // The first object of that name, in creation order, among the objects that are active in
    // the hierarchy, kept-alive ones included.
    SceneObject* find(std::string_view name) const;
    // "Root/Child/Grandchild" from a root object, or a bare name anywhere; inactive objects
    // are found too.
    SceneObject* find_path(std::string_view path) const;

    // The first component of type T on an object that is active in the hierarchy.
    template <typename T>
    T* find_object_of_type() const {
        for (auto& o : m_objects)
            if (o && !o->is_destroyed() && o->active_in_hierarchy())
                if (T* t = o->get<T>()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> find_objects_of_type() const {
        std::vector<T*> out;
        for (auto& o : m_objects)
            if (o && !o->is_destroyed() && o->active_in_hierarchy())
                for (T* t : o->get_all<T>()) out.push_back(t);
        return out;
    }
    // Every live object in creation order.
    std::vector<SceneObject*> objects() const;
    size_t object_count() const { return m_live_objects; }

    // The scene index of type T (a SceneIndex made from this World), made and filled on first
    // use and kept up to date from then on; it lives as long as the world.
    template <typename T>
    T& index() const {
        const std::type_index key(typeid(T));
        for (auto& [k, index] : m_indexes)
            if (k == key) return static_cast<T&>(*index);
        auto made = std::make_unique<T>(const_cast<World&>(*this));
        T& ref = *made;
        m_indexes.emplace_back(key, std::move(made));
        return ref;
    }

    // Keeps the object (its root, really) and its children across scene loads.
    void keep_alive(SceneObject& object);
    // Destroys the object and its children at the end of the frame.
    void destroy(SceneObject& object);
    // Destroys now: on_destroy runs and the object can no longer be found. Its memory stays
    // valid until the end of the frame, so a caller on its stack may return safely.
    void destroy_immediate(SceneObject& object);

    // --- scenes ---------------------------------------------------------------------------
    void register_scene(int index, std::string name, SceneBuilder builder);
    bool has_scene(int index) const { return m_scenes.count(index) != 0; }
    // Replaces the current scene at the end of this frame.
    void load_scene(int index);
    // Loads now, outside a frame (start-up and tests).
    void load_scene_now(int index);
    int scene_index() const { return m_scene_index; }
    std::string scene_name() const;
    bool is_loading_scene() const { return m_pending_scene >= 0; }

    // Builds objects with the same deferred awake a scene load gives: awake runs for all of
    // them after `build` returns.
    void build(const std::function<void()>& build);

    // --- frame ----------------------------------------------------------------------------
    void step();
    void run_frames(int n);

    // Called by SceneObject, Transform and Behaviour when activity or the hierarchy changes.
    void notify_activation(SceneObject& object, bool was_active);
    void notify_enabled(Behaviour& behaviour, bool was_enabled);
    void notify_attached(Component& component);
    void notify_hierarchy_changed(SceneObject& object);
    void notify_layer_changed(SceneObject& object, int old_layer);

private:
    void awaken_subtree(SceneObject& object);
    void disable_subtree(SceneObject& object);
    void awaken(Behaviour& behaviour);
    void destroy_tree(SceneObject& object);
    void flush_destroys();
    void perform_scene_load(int index);
    void free_graveyard();
    // Brings the cached active-in-hierarchy flags of the subtree up to date.
    void refresh_activity(SceneObject& object);
    // Puts the behaviour in or out of the update list as its state says.
    void relist(Behaviour& behaviour);
    void relist_behaviours_of(SceneObject& object);
    // Applies the update list's pending additions and removals.
    void settle_behaviours();
    static bool update_order_less(const Behaviour* a, const Behaviour* b);
    void compact_objects();

    Time m_time;
    Random m_random;
    MainThreadQueue m_main_thread;
    Application m_application;
    std::unique_ptr<PrefStore> m_prefs;
    RoutineScheduler m_scheduler;
    std::vector<FrameSystem*> m_systems;
    std::unordered_map<std::type_index, void*> m_services;

    // Creation order; a destroyed object leaves an empty slot until enough have gone that
    // closing the gaps costs less than walking past them.
    std::vector<std::unique_ptr<SceneObject>> m_objects;
    // The id of each slot's object, kept while the slot stands empty. Ids are given in creation
    // order, so this runs in increasing order and an id is found by halving it: no block of
    // memory per object to allocate, and none to give back one by one when a scene goes.
    std::vector<ObjectId> m_slot_ids;
    size_t m_live_objects = 0;
    std::vector<std::unique_ptr<SceneObject>> m_graveyard;
    std::vector<ObjectId> m_pending_destroy;
    // The behaviours of the objects being taken down, their hooks to run (kept for its memory).
    std::vector<Behaviour*> m_teardown_behaviours;
    std::vector<SceneObject*> m_teardown_tree;
    std::vector<Transform*> m_teardown_children;
    ObjectId m_next_id = 0;
    uint64_t m_next_order = 0;

    // Behaviours to start and update, by (object id, attach order); additions wait in
    // m_behaviours_added and removals are only flagged until the list is next used or the
    // graveyard is freed, so that taking down a big tree costs the tree, not tree x list.
    std::vector<Behaviour*> m_behaviours;
    std::vector<Behaviour*> m_behaviours_added;
    bool m_behaviours_removed = false;
    std::vector<Behaviour*> m_frame_behaviours;  // this frame's copy, walked by start and update

    mutable std::vector<std::pair<std::type_index, std::unique_ptr<SceneIndex>>> m_indexes;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::map<int, SceneEntry> m_scenes;
    int m_scene_index = -1;
    int m_pending_scene = -1;
    int m_build_depth = 0;
    std::vector<ObjectId> m_built;
};

}  // namespace lacq
