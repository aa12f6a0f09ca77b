#pragma once
// An orthographic camera on a scene object. It looks down the z axis from its object's
// position; `orthographic_size` is half the height of the view in world units. It draws into
// its target texture, or into the screen when it has none.
//
// After it has drawn, the world calls on_post_render on every enabled behaviour of the same
// object while the camera's target is still the active render target, so a behaviour can draw
// straight into it (a mask, a one-texel meter).

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect_fwd.h"

namespace lacq {

class RenderTexture;

enum class CameraClearFlags { SolidColor, Nothing };

class Camera : public Component {
public:
    static void reflect(scene::Reflector<Camera>& r);

    float orthographic_size = 960;
    CameraClearFlags clear_flags = CameraClearFlags::SolidColor;
    Color background_color{0, 0, 0, 1};
    // Layers the camera draws, one bit a layer; 0 draws nothing (a camera that only hosts
    // after-render work).
    uint32_t culling_mask = ~0u;
    // Cameras draw from the lowest depth up.
    float depth = 0;
    bool enabled = true;

    const std::shared_ptr<RenderTexture>& target_texture() const { return m_target; }
    void set_target_texture(std::shared_ptr<RenderTexture> target) { m_target = std::move(target); }

    // Size of what the camera draws into, in pixels.
    int pixel_width() const;
    int pixel_height() const;

    Mat4 projection() const;
    Mat4 view() const;
    Mat4 view_projection() const { return projection() * view(); }

    // Screen pixels (origin lower-left) to world, at the given world z.
    Vec3 screen_to_world_point(Vec3 screen) const;
    Vec3 world_to_screen_point(Vec3 world) const;

private:
    std::shared_ptr<RenderTexture> m_target;
};

}  // namespace lacq
