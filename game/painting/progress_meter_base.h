#pragma once
// What the two erase progress meters (EraseProgress, nailProgress) share: while their surface
// has a stroke in progress (and once after a stroke is taken back), draw the surface's whole mask through its progress material into a
// one-texel target, read the texel back and announce its red channel as the stamped fraction
// of the nail (the mask's texels marked as on the nail; see ScratchSurfaceBase).
// The first time it reads exactly 1 the meter raises OnCompleted and latches: from then on it
// raises nothing, even for a fresh mask, and GetProgress() stays 1.
//
// Contract: the component sits on its own scene object with a camera that draws nothing of its
// own (culling_mask = 0); start() makes the one-texel target and hands it to that camera, and
// on_post_render() measures while it is bound. A switched-off meter object does not render,
// so it measures nothing until switched on again. `Card` is set by the scene.
//
// Lifetime: the meter owns its one-texel target and read-back texture; the progress material
// belongs to the surface's set-up controller. Main thread only.

#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"

namespace lacq::game {

template <typename SurfaceT>
class ProgressMeterBase : public Behaviour {
public:
    using ProgressHandler = std::function<void(float progress)>;

    Ref<SurfaceT> Card;
    Event<float> OnProgress;
    Event<float> OnCompleted;
    Camera* thisCamera = nullptr;
    std::shared_ptr<RenderTexture> renderPercent;
    Vec3 RightUp{1, 1, 0};
    float currentProgress = 0;
    bool isCompleted = false;

    float GetProgress() const { return currentProgress; }

    // Opens the latch for a new painting pass on a fresh mask: the meter reports 0 at once, so
    // whatever follows it (a read-out, an apply button) starts from an unpainted nail, and then
    // measures again from 0. Nothing else clears it, so a surface that only gets a fresh mask
    // without this call stays completed.
    void reset_completion() {
        isCompleted = false;
        currentProgress = 0;
        OnProgress.raise(0.0f);
    }

    template <typename R>
    static void reflect_meter(R& r) {
        r.field("Card", &ProgressMeterBase::Card);
    }

    void start() override { CreateRenderTexture(); }

    void on_post_render() override {
        if (!Card || !Card->wants_measure()) return;
        // After completion nothing reads the texel again, so the count is not worth drawing.
        if (isCompleted) return;
        RenderSystem* render = world().template system<RenderSystem>();
        if (!render) return;
        Immediate& gl = render->device().immediate();
        gl.push_matrix();
        if (Card->Progress) Card->Progress->set_pass(0);
        gl.load_ortho();
        gl.begin_quads();
        gl.color(Color::white());
        gl.tex_coord(0, 0, 0);
        gl.vertex(0, 0, 0);
        gl.tex_coord(0, 1, 0);
        gl.vertex(0, 1, 0);
        gl.tex_coord(RightUp.x, RightUp.y, RightUp.z);
        gl.vertex(1, 1, 0);
        gl.tex_coord(1, 0, 0);
        gl.vertex(1, 0, 0);
        gl.end();
        gl.pop_matrix();
        CalcProgress();
        Card->measured();
    }

protected:
    void CreateRenderTexture() {
        thisCamera = object().template get<Camera>();
        if (!thisCamera) {
            log_error("Camera not found!");
            return;
        }
        renderPercent = RenderTexture::create(1, 1);
        thisCamera->set_target_texture(renderPercent);
    }

    void CalcProgress() {
        if (isCompleted) return;
        const RenderTarget& active = world().template system<RenderSystem>()->device().targets().active();
        // Kept between measurements: the texel is read back every frame of a stroke.
        if (!m_readback || m_readback->width() != active.width || m_readback->height() != active.height)
            m_readback = std::make_shared<ReadableTexture>(active.width, active.height);
        m_readback->read_pixels(0, 0, active.width, active.height, 0, 0);
        m_readback->apply();
        float r = m_readback->pixel_color(0, 0).r;
        currentProgress = r;
        OnProgress.raise(r);
        if (r == 1.0f) {
            OnCompleted.raise(1.0f);
            isCompleted = true;
        }
    }

private:
    std::shared_ptr<ReadableTexture> m_readback;
};

}  // namespace lacq::game
