#pragma once
// The cameras and renderers of a world, kept up to date by the world as the scene changes (a
// SceneIndex), so that a frame costs the renderers each camera draws, not the scene:
// renderers are held in hierarchy order and split by layer, and a camera takes the lists of
// its culling mask's layers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/scene_index.h"

namespace lacq {

class Camera;
class Renderer;
class World;

class RenderIndex : public SceneIndex {
public:
    explicit RenderIndex(World& world);

    // Every camera of the world, in the order its object was created (then its place there).
    const std::vector<Camera*>& cameras() const { return m_cameras; }
    // Appends what a camera with that culling mask draws, in hierarchy order: the enabled
    // renderers on objects active in the hierarchy whose layer is in the mask.
    void collect(uint32_t culling_mask, std::vector<const Renderer*>& out);

    void component_added(Component& component) override;
    void object_destroyed(SceneObject& object) override;
    void hierarchy_changed(SceneObject& object) override;
    void layer_changed(SceneObject& object, int old_layer) override;

private:
    static constexpr size_t kNowhere = static_cast<size_t>(-1);

    void insert(Renderer& renderer);
    void remove(Renderer& renderer);
    void compact();
    void split_by_layer();

    // Every renderer in hierarchy order (slots of removed ones are null until compacted).
    std::vector<Renderer*> m_all;
    size_t m_holes = 0;
    // m_all split by layer, rebuilt when a renderer came, went or changed layer.
    std::array<std::vector<Renderer*>, 32> m_layers;
    uint32_t m_used_layers = 0;
    bool m_layers_stale = true;
    std::vector<Camera*> m_cameras;
};

}  // namespace lacq
