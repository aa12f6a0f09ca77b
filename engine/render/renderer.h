#pragma once
// Things cameras draw: sprite renderers (a sprite at its pixels-per-unit size) and mesh
// renderers (a quad of a given size with a material). Drawn in hierarchy order, lower
// `sorting_order` first.

#include <cstddef>
#include <memory>

#include "engine/anim/fadeable.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect_fwd.h"
#include "engine/render/sprite.h"

namespace lacq {

class Material;
class SpriteBatch;
class Texture;

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half sizes
    Vec3 size() const { return extents * 2.0f; }
};

class Renderer : public Component, public Fadeable {
public:
    bool enabled = true;
    int sorting_order = 0;
    Color color = Color::white();
    // Null draws with the default sprite material.
    std::shared_ptr<Material> material;

    // The texture the material samples as "_MainTex", or the renderer's own picture.
    virtual const Texture* main_texture() const;
    virtual Bounds bounds() const = 0;
    virtual void draw(SpriteBatch& batch) const = 0;

    float alpha() const override { return color.a; }
    void set_alpha(float a) override { color.a = a; }

private:
    friend class RenderIndex;
    size_t m_index_slot = static_cast<size_t>(-1);  // its place in the world's RenderIndex
};

class SpriteRenderer : public Renderer {
public:
    static void reflect(scene::Reflector<SpriteRenderer>& r);

    Sprite sprite;

    const Texture* main_texture() const override;
    Bounds bounds() const override;
    void draw(SpriteBatch& batch) const override;
};

class MeshRenderer : public Renderer {
public:
    static void reflect(scene::Reflector<MeshRenderer>& r);

    // The quad's size in local units, centred on the object.
    Vec2 size{1, 1};

    Bounds bounds() const override;
    void draw(SpriteBatch& batch) const override;
};

}  // namespace lacq
