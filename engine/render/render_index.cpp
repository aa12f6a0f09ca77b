/*
 * Holds renderers in one list sorted in drawing order and derives per-layer lists from it on
 * demand. Each renderer stores its slot in the main list, so removal needs no search and just
 * leaves a null there. Nulls are squeezed out before the next insert or layer split, because both
 * dereference the entries. Scene changes mark the layer lists stale, and the next collect rebuilds
 * them, however many changes came before.
 */
#include "engine/render/render_index.h"

#include <algorithm>
#include <bit>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace lacq {
namespace {

size_t place_on_object(const Component& c) {
    const auto& components = c.object().components();
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].get() == &c) return i;
    return components.size();
}

// Drawing order: hierarchy order, then the order on the object.
bool drawn_before(const Renderer* a, const Renderer* b) {
    if (&a->object() != &b->object()) return hierarchy_order_less(a->object(), b->object());
    return place_on_object(*a) < place_on_object(*b);
}

// Camera order: the objects' creation order, then the order on the object.
bool created_before(const Camera* a, const Camera* b) {
    if (&a->object() != &b->object()) return a->object().id() < b->object().id();
    return place_on_object(*a) < place_on_object(*b);
}

// Parent before children, depth first. The constructor takes the result as already sorted, so this
// order has to agree with drawn_before.
void add_tree(SceneObject& o, std::vector<Renderer*>& renderers) {
    for (auto& c : o.components())
        if (auto* r = dynamic_cast<Renderer*>(c.get())) renderers.push_back(r);
    for (Transform* child : o.transform().children()) add_tree(child->object(), renderers);
}

}  // namespace

RenderIndex::RenderIndex(World& world) {
    std::vector<Renderer*> renderers;
    for (SceneObject* o : world.objects()) {
        for (auto& c : o->components())
            if (auto* camera = dynamic_cast<Camera*>(c.get())) m_cameras.push_back(camera);
        // Only roots start a walk; the recursion reaches the rest, and starting at a child too
        // would list its renderers twice.
        if (!o->parent()) add_tree(*o, renderers);
    }
    m_all = std::move(renderers);
    for (size_t i = 0; i < m_all.size(); ++i) m_all[i]->m_index_slot = i;
}

void RenderIndex::insert(Renderer& r) {
    // A renderer that already has a slot is left alone, so it can't be listed twice.
    if (r.object().is_destroyed() || r.m_index_slot != kNowhere) return;
    // Must come before the comparisons below, which would dereference a null entry.
    if (m_holes > 0) compact();
    // Objects are mostly made in drawing order, so a new one usually goes last.
    auto at = m_all.empty() || drawn_before(m_all.back(), &r)
                  ? m_all.end()
                  : std::upper_bound(m_all.begin(), m_all.end(), &r, drawn_before);
    // Taken before the insert, which may invalidate the iterator. Everything from this position on
    // has shifted by one and needs a new slot.
    size_t from = static_cast<size_t>(at - m_all.begin());
    m_all.insert(at, &r);
    for (size_t i = from; i < m_all.size(); ++i) m_all[i]->m_index_slot = i;
    m_layers_stale = true;
}

void RenderIndex::remove(Renderer& r) {
    if (r.m_index_slot == kNowhere) return;
    // Nulling rather than erasing keeps the slots of all other renderers valid.
    m_all[r.m_index_slot] = nullptr;
    r.m_index_slot = kNowhere;
    ++m_holes;
    m_layers_stale = true;
}

void RenderIndex::compact() {
    // With A, null, B, the null goes and B's slot changes from 2 to 1.
    std::erase(m_all, nullptr);
    for (size_t i = 0; i < m_all.size(); ++i) m_all[i]->m_index_slot = i;
    m_holes = 0;
}

void RenderIndex::split_by_layer() {
    if (m_holes > 0) compact();
    for (auto& layer : m_layers) layer.clear();
    m_used_layers = 0;
    for (Renderer* r : m_all) {
        // The mask keeps the index inside the 32 lists: layer 33 would land in list 1.
        int layer = r->object().layer() & 31;
        m_layers[static_cast<size_t>(layer)].push_back(r);
        m_used_layers |= 1u << layer;
    }
    m_layers_stale = false;
}

void RenderIndex::collect(uint32_t culling_mask, std::vector<const Renderer*>& out) {
    if (m_layers_stale) split_by_layer();
    // Dropping unused layers lets more masks take the cheap paths: mask 0b0110 with only layer 1
    // in use leaves a single bit.
    uint32_t layers = culling_mask & m_used_layers;
    if (layers == 0) return;
    // Enabled and active states are tested at each collect, so toggling them needs no update of
    // the index.
    auto take = [&out](const Renderer* r) {
        if (r->enabled && r->object().active_in_hierarchy()) out.push_back(r);
    };
    if (std::has_single_bit(layers)) {
        for (const Renderer* r : m_layers[static_cast<size_t>(std::countr_zero(layers))]) take(r);
    } else if (layers == m_used_layers) {
        // No nulls can turn up here: remove marks the layers stale, and the split above then
        // compacts m_all.
        for (const Renderer* r : m_all) take(r);
    } else {
        // Several layers but not all: their lists, merged back into hierarchy order.
        size_t first = out.size();
        // Clears the lowest set bit each round: 0b1010 visits layer 1, then 0b1000 visits layer 3.
        for (uint32_t rest = layers; rest; rest &= rest - 1)
            for (const Renderer* r : m_layers[static_cast<size_t>(std::countr_zero(rest))]) take(r);
        // Slots serve as ranks in hierarchy order, which avoids walking the tree. Only the part
        // appended here is sorted; what the caller already had in out stays put.
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                  [](const Renderer* a, const Renderer* b) { return a->m_index_slot < b->m_index_slot; });
    }
}

void RenderIndex::component_added(Component& c) {
    if (auto* r = dynamic_cast<Renderer*>(&c)) insert(*r);
    if (auto* camera = dynamic_cast<Camera*>(&c)) {
        auto at = m_cameras.empty() || created_before(m_cameras.back(), camera)
                      ? m_cameras.end()
                      : std::upper_bound(m_cameras.begin(), m_cameras.end(), camera, created_before);
        m_cameras.insert(at, camera);
    }
}

void RenderIndex::object_destroyed(SceneObject& o) {
    for (auto& c : o.components()) {
        if (auto* r = dynamic_cast<Renderer*>(c.get())) remove(*r);
        if (auto* camera = dynamic_cast<Camera*>(c.get())) std::erase(m_cameras, camera);
    }
}

void RenderIndex::hierarchy_changed(SceneObject& o) {
    // Every entry left is a hole, or the list is empty.
    if (m_all.size() == m_holes) return;  // nothing to reorder
    // The moved subtree keeps its own order but takes a new place among the rest.
    std::vector<Renderer*> moved;
    add_tree(o, moved);
    // All leave before any returns: one still at its old place would break the sorted order that
    // insert's binary search relies on. The first insert compacts the holes.
    for (Renderer* r : moved) remove(*r);
    for (Renderer* r : moved) insert(*r);
}

// The main list doesn't depend on layers, so no slot moves; only the split has to be redone.
void RenderIndex::layer_changed(SceneObject& o, int) {
    for (auto& c : o.components())
        if (dynamic_cast<Renderer*>(c.get())) m_layers_stale = true;
}

}  // namespace lacq
