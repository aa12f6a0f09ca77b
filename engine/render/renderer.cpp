/*
 * Each renderer describes a flat local rectangle, which the object's local-to-world matrix turns
 * into a world box for bounds() or a quad for the SpriteBatch. Sprites place the rectangle by
 * their pivot, while meshes centre it on the object. The material goes to the batch beside the
 * texture and may be null.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/sprite_batch.h"
#include "engine/render/texture.h"

namespace lacq {
namespace {

// Rotation can make any corner the outermost, so all four are compared. A 1x1 square turned 45
// degrees about its centre gets x and y extents of about 0.71.
Bounds box_of(const Mat4& world, Rect local) {
    Vec3 corners[4] = {world.transform_point({local.x, local.y, 0}),
                       world.transform_point({local.x + local.width, local.y, 0}),
                       world.transform_point({local.x + local.width, local.y + local.height, 0}),
                       world.transform_point({local.x, local.y + local.height, 0})};
    Vec3 lo = corners[0], hi = corners[0];
    for (const Vec3& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace

const Texture* Renderer::main_texture() const { return material ? material->main_texture().get() : nullptr; }

const Texture* SpriteRenderer::main_texture() const {
    if (const Texture* t = Renderer::main_texture()) return t;
    return sprite.texture.get();
}

Bounds SpriteRenderer::bounds() const {
    Vec2 s = sprite.world_size();
    // The pivot is a fraction of the size: a 2x1 sprite with pivot (0.5, 0) spans x -1 to 1 and y
    // 0 to 1.
    return box_of(transform().local_to_world(), {-sprite.pivot.x * s.x, -sprite.pivot.y * s.y, s.x, s.y});
}

void SpriteRenderer::draw(SpriteBatch& batch) const {
    // The texture is dereferenced and its size divided by below.
    if (!sprite.valid()) return;
    float tw = static_cast<float>(sprite.texture->width()), th = static_cast<float>(sprite.texture->height());
    Rect uv{sprite.rect.x / tw, sprite.rect.y / th, sprite.rect.width / tw, sprite.rect.height / th};
    batch.draw(sprite.texture.get(), transform().local_to_world(), sprite.world_size(), sprite.pivot, uv, color,
               material.get());
}

Bounds MeshRenderer::bounds() const {
    return box_of(transform().local_to_world(), {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y});
}

void MeshRenderer::draw(SpriteBatch& batch) const {
    batch.draw(main_texture(), transform().local_to_world(), size, {0.5f, 0.5f}, {0, 0, 1, 1}, color,
               material.get());
}

}  // namespace lacq
