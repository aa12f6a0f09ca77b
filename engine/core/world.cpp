#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace lacq {

World::World(Time::Clock clock)
    : m_time(clock), m_prefs(std::make_unique<PrefStore>()), m_scheduler(m_time) {}

World::~World() {
    // Tear down like a final scene unload, so on_destroy hooks run and routines end first.
    std::vector<SceneObject*> roots;
    for (auto& o : m_objects)
        if (o && !o->parent()) roots.push_back(o.get());
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (!(*it)->is_destroyed()) destroy_immediate(**it);
    free_graveyard();
}

bool object_alive(const World& world, ObjectId id) {
    SceneObject* o = world.get(id);
    return o && !o->is_destroyed();
}

void World::set_prefs(std::unique_ptr<PrefStore> prefs) {
    m_prefs = prefs ? std::move(prefs) : std::make_unique<PrefStore>();
}

void World::add_system(FrameSystem& system) { m_systems.push_back(&system); }
void World::remove_system(FrameSystem& system) { std::erase(m_systems, &system); }

void World::post_for(ObjectId owner, std::string what, std::function<void()> task) {
    m_main_thread.post([this, owner, what = std::move(what), task = std::move(task)] {
        if (!get(owner)) {
            log_warning("dropped '{}': its object is gone", what);
            return;
        }
        task();
    });
}

// --- objects --------------------------------------------------------------------------------

SceneObject& World::create(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, ++m_next_id, std::move(name));
    SceneObject& ref = *object;
    ref.m_scene_index = m_scene_index;
    ref.m_slot = m_objects.size();
    m_slot_ids.push_back(ref.id());
    m_objects.push_back(std::move(object));
    ++m_live_objects;
    if (parent) ref.m_transform.set_parent(&parent->transform());
    if (m_build_depth > 0) m_built.push_back(ref.id());
    return ref;
}

SceneObject* World::get(ObjectId id) const {
    if (m_slot_ids.empty() || id < m_slot_ids.front()) return nullptr;
    // Each slot's id is at least one past the one before, so the object is no further in than
    // its distance from the first id, and exactly there until gaps have been closed.
    const size_t within = static_cast<size_t>(id - m_slot_ids.front());
    if (within < m_slot_ids.size() && m_slot_ids[within] == id) return m_objects[within].get();
    const auto end = m_slot_ids.begin() + static_cast<std::ptrdiff_t>(std::min(within, m_slot_ids.size()));
    auto it = std::lower_bound(m_slot_ids.begin(), end, id);
    if (it == end || *it != id) return nullptr;
    return m_objects[static_cast<size_t>(it - m_slot_ids.begin())].get();
}

SceneObject* World::find(std::string_view name) const {
    for (auto& o : m_objects)
        if (o && !o->is_destroyed() && o->name() == name && o->active_in_hierarchy()) return o.get();
    return nullptr;
}

SceneObject* World::find_path(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.find('/') == std::string_view::npos) {
        for (auto& o : m_objects)
            if (o && !o->is_destroyed() && o->name() == path) return o.get();
        return nullptr;
    }
    size_t slash = path.find('/');
    std::string_view root_name = path.substr(0, slash);
    for (auto& o : m_objects) {
        if (!o || o->is_destroyed() || o->parent() || o->name() != root_name) continue;
        Transform* t = &o->transform();
        std::string_view rest = path.substr(slash + 1);
        while (t && !rest.empty()) {
            size_t next = rest.find('/');
            t = t->find_child(rest.substr(0, next));
            rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        }
        if (t) return &t->object();
    }
    return nullptr;
}

std::vector<SceneObject*> World::objects() const {
    std::vector<SceneObject*> out;
    out.reserve(m_live_objects);
    for (auto& o : m_objects)
        if (o && !o->is_destroyed()) out.push_back(o.get());
    return out;
}

void World::keep_alive(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent()) root = root->parent();
    if (root != &object)
        log_warning("keep alive: '{}' is not a root object; keeping its root '{}' instead",
                    object.path(), root->name());
    root->m_kept_alive = true;
}

void World::destroy(SceneObject& object) {
    if (object.is_destroyed()) return;
    m_pending_destroy.push_back(object.id());
}

void World::destroy_immediate(SceneObject& object) {
    if (object.is_destroyed()) return;
    destroy_tree(object);
    object.transform().detach();
    refresh_activity(object);
    // Move the whole tree to the graveyard; memory is freed at the end of the frame. The tree
    // is walked again rather than the scene; a child that a hook added on the way down goes
    // the same way as the rest.
    // The walk's list is the world's, kept for its memory; a hook that takes down another tree
    // on the way uses it past this walk's end and leaves it so.
    std::vector<SceneObject*>& tree = m_teardown_tree;
    const size_t first = tree.size();
    tree.push_back(&object);
    m_graveyard.reserve(m_objects.size());  // once per scene size, not once per doubling
    for (size_t i = first; i < tree.size(); ++i) {
        SceneObject* o = tree[i];
        if (!o->is_destroyed()) destroy_tree(*o);
        for (Transform* child : o->transform().children()) tree.push_back(&child->object());
        auto& slot = m_objects[o->m_slot];
        if (slot.get() != o) continue;  // already in the graveyard
        m_graveyard.push_back(std::move(slot));
        --m_live_objects;
    }
    tree.resize(first);
    // Closing the gaps costs the scene; do it once they are as many as the live objects.
    if (m_objects.size() - m_live_objects > std::max<size_t>(m_live_objects, 64)) compact_objects();
}

void World::compact_objects() {
    size_t kept = 0;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (!m_objects[i]) continue;
        m_objects[i]->m_slot = kept;
        if (kept != i) {
            m_slot_ids[kept] = m_slot_ids[i];
            m_objects[kept] = std::move(m_objects[i]);
        }
        ++kept;
    }
    m_objects.resize(kept);
    m_slot_ids.resize(kept);
}

void World::destroy_tree(SceneObject& object) {
    bool was_active = object.active_in_hierarchy();
    object.m_destroyed = true;
    for (size_t i = 0; i < m_indexes.size(); ++i) m_indexes[i].second->object_destroyed(object);
    // Off the update list first, every one of them, before any hook runs.
    std::vector<Behaviour*>& behaviours = m_teardown_behaviours;
    size_t first = behaviours.size();
    for (auto& c : object.m_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            relist(*b);
            behaviours.push_back(b);
        }
    const size_t end = behaviours.size();
    m_scheduler.forget_owner(object.id());
    // A hook may take down other objects, which use the list past `end` and leave it so.
    for (size_t i = first; i < end; ++i) {
        Behaviour* b = behaviours[i];
        if (b->m_enabled_notified && was_active) {
            b->m_enabled_notified = false;
            b->on_disable();
        }
        if (b->m_awakened) b->on_destroy();
    }
    behaviours.resize(first);
    // Children go after their parent, like a tree taken down from the top; as they are now, in
    // the world's list kept for its memory, each level past its parent's.
    std::vector<Transform*>& children = m_teardown_children;
    const size_t from = children.size();
    children.insert(children.end(), object.transform().children().begin(), object.transform().children().end());
    const size_t to = children.size();
    for (size_t i = from; i < to; ++i)
        if (!children[i]->object().is_destroyed()) destroy_tree(children[i]->object());
    children.resize(from);
}

void World::flush_destroys() {
    std::vector<ObjectId> pending;
    pending.swap(m_pending_destroy);
    for (ObjectId id : pending)
        if (SceneObject* o = get(id)) destroy_immediate(*o);
}

void World::free_graveyard() {
    // The update list lets go of destroyed behaviours before their memory goes.
    if (m_graveyard.empty()) return;
    settle_behaviours();
    // Objects in the graveyard may still point at each other; free them together.
    m_graveyard.clear();
}

// --- activation -----------------------------------------------------------------------------

void World::awaken(Behaviour& b) {
    SceneObject& o = b.object();
    if (!b.m_awakened) {
        b.m_awakened = true;
        relist(b);
        b.awake();
    }
    if (!o.is_destroyed() && b.m_enabled && !b.m_enabled_notified && o.active_in_hierarchy()) {
        b.m_enabled_notified = true;
        b.on_enable();
    }
}

void World::awaken_subtree(SceneObject& object) {
    if (object.is_destroyed() || !object.active_in_hierarchy()) return;
    // Index loops: a hook may add components or children.
    for (size_t i = 0; i < object.m_components.size() && !object.is_destroyed(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(object.m_components[i].get())) awaken(*b);
    for (size_t i = 0; i < object.transform().child_count() && !object.is_destroyed(); ++i)
        awaken_subtree(object.transform().child(i)->object());
}

void World::disable_subtree(SceneObject& object) {
    for (size_t i = 0; i < object.m_components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(object.m_components[i].get());
        if (b && b->m_enabled_notified) {
            b->m_enabled_notified = false;
            b->on_disable();
        }
    }
    for (size_t i = 0; i < object.transform().child_count(); ++i)
        disable_subtree(object.transform().child(i)->object());
}

void World::notify_activation(SceneObject& object, bool was_active) {
    refresh_activity(object);
    if (m_build_depth > 0) return;  // the build's awake pass covers it
    bool now = object.active_in_hierarchy();
    if (now == was_active) return;
    if (now) awaken_subtree(object);
    else disable_subtree(object);
}

void World::notify_enabled(Behaviour& b, bool /*was_enabled*/) {
    if (m_build_depth > 0 || !b.m_awakened || b.object().is_destroyed()) return;
    if (b.m_enabled && b.object().active_in_hierarchy() && !b.m_enabled_notified) {
        b.m_enabled_notified = true;
        b.on_enable();
    } else if (!b.m_enabled && b.m_enabled_notified) {
        b.m_enabled_notified = false;
        b.on_disable();
    }
}

void World::notify_attached(Component& component) {
    component.m_order = ++m_next_order;
    if (!component.object().is_destroyed())
        for (size_t i = 0; i < m_indexes.size(); ++i) m_indexes[i].second->component_added(component);
    if (m_build_depth > 0) return;
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (b && b->object().active_in_hierarchy()) awaken(*b);
}

void World::build(const std::function<void()>& build_fn) {
    ++m_build_depth;
    std::vector<ObjectId> outer;
    outer.swap(m_built);
    build_fn();
    std::vector<ObjectId> built;
    built.swap(m_built);
    m_built = std::move(outer);
    --m_build_depth;
    if (m_build_depth > 0) {
        m_built.insert(m_built.end(), built.begin(), built.end());
        return;
    }
    // Awake in creation order; a parent's awake before its children's, since parents are
    // created first. Objects that were created inactive wait for their first activation.
    for (ObjectId id : built) {
        SceneObject* o = get(id);
        if (!o || !o->active_in_hierarchy()) continue;
        for (size_t i = 0; i < o->m_components.size() && !o->is_destroyed(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(o->m_components[i].get())) awaken(*b);
    }
}

void World::notify_hierarchy_changed(SceneObject& object) {
    if (object.is_destroyed()) return;
    refresh_activity(object);
    for (size_t i = 0; i < m_indexes.size(); ++i) m_indexes[i].second->hierarchy_changed(object);
}

void World::notify_layer_changed(SceneObject& object, int old_layer) {
    for (size_t i = 0; i < m_indexes.size(); ++i) m_indexes[i].second->layer_changed(object, old_layer);
}

void World::refresh_activity(SceneObject& object) {
    SceneObject* parent = object.parent();
    bool now = object.m_active && (!parent || parent->m_active_in_hierarchy);
    if (now == object.m_active_in_hierarchy) return;  // and so the subtree's flags stand too
    object.m_active_in_hierarchy = now;
    relist_behaviours_of(object);
    for (Transform* child : object.transform().children()) refresh_activity(child->object());
}

// --- the update list ------------------------------------------------------------------------

bool World::update_order_less(const Behaviour* a, const Behaviour* b) {
    ObjectId ia = a->object().id(), ib = b->object().id();
    return ia != ib ? ia < ib : a->m_order < b->m_order;
}

void World::relist(Behaviour& b) {
    bool wanted = b.m_awakened && !b.object().is_destroyed() && b.object().m_active_in_hierarchy;
    if (wanted == b.m_listed_wanted) return;
    b.m_listed_wanted = wanted;
    if (!wanted) m_behaviours_removed = true;
    else if (!b.m_listed && !b.m_listed_pending) {
        b.m_listed_pending = true;
        m_behaviours_added.push_back(&b);
    }
}

void World::relist_behaviours_of(SceneObject& object) {
    for (auto& c : object.m_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) relist(*b);
}

void World::settle_behaviours() {
    if (m_behaviours_removed) {
        m_behaviours_removed = false;
        std::erase_if(m_behaviours, [](Behaviour* b) {
            if (b->m_listed_wanted) return false;
            b->m_listed = false;
            return true;
        });
    }
    if (m_behaviours_added.empty()) return;
    // Pending ones that were let go again, or that never left the list, are dropped here.
    std::vector<Behaviour*> added;
    added.swap(m_behaviours_added);
    std::erase_if(added, [](Behaviour* b) {
        b->m_listed_pending = false;
        if (!b->m_listed_wanted || b->m_listed) return true;
        b->m_listed = true;
        return false;
    });
    if (added.empty()) return;
    std::sort(added.begin(), added.end(), update_order_less);
    size_t middle = m_behaviours.size();
    m_behaviours.insert(m_behaviours.end(), added.begin(), added.end());
    // Usually the new ones are the newest objects' and the merge is a no-op.
    if (middle > 0 && update_order_less(m_behaviours[middle], m_behaviours[middle - 1]))
        std::inplace_merge(m_behaviours.begin(), m_behaviours.begin() + static_cast<std::ptrdiff_t>(middle),
                           m_behaviours.end(), update_order_less);
}

// --- scenes ---------------------------------------------------------------------------------

void World::register_scene(int index, std::string name, SceneBuilder builder) {
    m_scenes[index] = {std::move(name), std::move(builder)};
}

void World::load_scene(int index) {
    if (!has_scene(index)) {
        log_error("load scene: no scene with build index {}", index);
        return;
    }
    m_pending_scene = index;
}

void World::load_scene_now(int index) {
    if (!has_scene(index)) {
        log_error("load scene: no scene with build index {}", index);
        return;
    }
    perform_scene_load(index);
}

std::string World::scene_name() const {
    auto it = m_scenes.find(m_scene_index);
    return it == m_scenes.end() ? std::string{} : it->second.name;
}

void World::perform_scene_load(int index) {
    m_pending_scene = -1;
    std::vector<SceneObject*> doomed;
    for (auto& o : m_objects)
        if (o && !o->parent() && !o->m_kept_alive && !o->is_destroyed()) doomed.push_back(o.get());
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) destroy_immediate(**it);
    m_pending_destroy.clear();
    m_scene_index = index;
    log_info("scene {} '{}' loaded", index, m_scenes[index].name);
    SceneBuilder builder = m_scenes[index].builder;
    build([&] { builder(*this); });
}

// --- frame ----------------------------------------------------------------------------------

void World::step() {
    m_time.begin_frame();
    m_main_thread.drain();
    for (FrameSystem* s : std::vector<FrameSystem*>(m_systems)) s->begin_frame(*this);

    // The behaviours are taken as they stand now; ones awakened during this pass start next
    // frame. The copy keeps this frame's memory: a destroyed object's lasts until its end.
    settle_behaviours();
    std::vector<Behaviour*> behaviours;
    behaviours.swap(m_frame_behaviours);  // reuses last frame's memory
    behaviours.assign(m_behaviours.begin(), m_behaviours.end());
    for (Behaviour* b : behaviours) {
        if (b->m_started || !b->is_active_and_enabled()) continue;
        b->m_started = true;
        b->start();
    }
    for (Behaviour* b : behaviours)
        if (b->m_started && b->is_active_and_enabled()) b->update();
    behaviours.clear();
    m_frame_behaviours.swap(behaviours);

    m_scheduler.run_due();
    flush_destroys();

    for (FrameSystem* s : std::vector<FrameSystem*>(m_systems)) s->render(*this);
    m_scheduler.run_end_of_frame();
    for (FrameSystem* s : std::vector<FrameSystem*>(m_systems)) s->end_of_frame(*this);
    for (FrameSystem* s : std::vector<FrameSystem*>(m_systems)) s->present(*this);

    flush_destroys();
    if (m_pending_scene >= 0) perform_scene_load(m_pending_scene);
    free_graveyard();
}

void World::run_frames(int n) {
    for (int i = 0; i < n; ++i) step();
}

}  // namespace lacq
