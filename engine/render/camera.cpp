/*
 * Maps between world points and pixels of the target texture, or of the screen without one,
 * through one view-projection matrix and its inverse.
 */
#include "engine/render/camera.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/render_texture.h"

namespace lacq {

int Camera::pixel_width() const {
    return m_target ? m_target->width() : world().application().screen_width();
}

int Camera::pixel_height() const {
    return m_target ? m_target->height() : world().application().screen_height();
}

Mat4 Camera::projection() const {
    float h = orthographic_size;
    // The width follows the height: size 960 on 1080 by 1920 pixels gives aspect 0.5625 and half
    // width 540.
    float aspect = pixel_height() > 0 ? static_cast<float>(pixel_width()) / static_cast<float>(pixel_height()) : 1.0f;
    float w = h * aspect;
    return Mat4::ortho(-w, w, -h, h, -1000.0f, 1000.0f);
}

Mat4 Camera::view() const {
    // Only position and z-rotation matter for a 2D camera; scale is ignored.
    Vec3 p = transform().position();
    // The shift applies before the turn; swapped, the world would turn about its origin instead of
    // the camera.
    return Mat4::rotation_z(-transform().rotation()) * Mat4::translation({-p.x, -p.y, -p.z});
}

Vec3 Camera::screen_to_world_point(Vec3 s) const {
    float w = static_cast<float>(pixel_width()), h = static_cast<float>(pixel_height());
    // Pixel 270 of 1080 becomes -0.5; a zero-sized target gives the centre instead of dividing by
    // zero.
    Vec3 ndc{w > 0 ? s.x / w * 2 - 1 : 0, h > 0 ? s.y / h * 2 - 1 : 0, 0};
    Vec3 world = view_projection().inverse().transform_point(ndc);
    world.z = s.z;
    return world;
}

Vec3 Camera::world_to_screen_point(Vec3 world) const {
    Vec3 ndc = view_projection().transform_point(world);
    return {(ndc.x + 1) * 0.5f * static_cast<float>(pixel_width()),
            (ndc.y + 1) * 0.5f * static_cast<float>(pixel_height()), world.z};
}

}  // namespace lacq
