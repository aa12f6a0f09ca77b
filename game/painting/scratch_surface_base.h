#pragma once
// What the two scratch surfaces (Tintaro, nailScratch) share: finger rubbing turned into brush
// stamps drawn into an off-screen mask. The visible nail is drawn with the mask material, which
// receives the mask as "_MaskTex" and erases the covering where it is stamped; the progress
// material receives the same mask as "_MainTex" for the meter.
//
// Mask channels: red is the brush's hard "stamped" flag, green and alpha its soft coverage, and
// blue marks the texels on the nail (where the covering the host shows is at least half
// opaque), the only ones the meter counts. The mark is drawn into every fresh mask the next
// time the camera renders, before any stamp, so a covering the host is given right after the
// mask was made (as the colour choice does) is the one measured.
//
// Contract: the component sits on a scene object that also carries a camera, which renders
// into the mask without clearing it and without drawing scene content (the scene sets
// clear_flags = Nothing and culling_mask = 0). The set-up controller fills MainCamera (if the
// scene did not), Surface and the three materials in its awake; start() then measures Surface
// and makes the first mask. The sizes keep their first values when Surface is pointed at
// another host, but a resized window rescales the picture, and with it a host on an overlay
// canvas: the first host's world size is then measured again, so a stroke, even one under
// way, stays under the finger. update() reads input; on_post_render() stamps into the mask
// while the camera's target is bound.
//
// Lifetime: the surface owns its current mask (a replaced one is dropped when nothing else
// holds it); the materials belong to the set-up controller and are only referenced here.
// Everything runs on the main thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/picture.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "game/painting/stroke_history.h"

namespace lacq {
class Camera;
class Material;
class Renderer;
class RenderTexture;
class Texture;
class Transform;
namespace ui {
class RectTransform;
}
}  // namespace lacq

namespace lacq::game {

class ScratchSurfaceBase : public Behaviour {
public:
    // The integer divisor for both the mask resolution and the spacing of stamps.
    enum Quality { Low = 4, Medium = 2, High = 1 };

    static constexpr const char* MaskTexProperty = "_MaskTex";
    static constexpr const char* MainTexProperty = "_MainTex";
    // Marks the texels on the nail in a fresh mask (blue).
    static constexpr const char* NailAreaShader = "nail_area";

    Ref<Camera> MainCamera;
    Transform* Surface = nullptr;
    Quality RenderTextureQuality = Medium;
    std::shared_ptr<Material> Eraser;
    std::shared_ptr<Material> Progress;
    std::shared_ptr<Material> ScratchSurface;
    Camera* thisCamera = nullptr;
    std::shared_ptr<RenderTexture> renderTexture;
    Renderer* scratchRenderer = nullptr;
    ui::RectTransform* surfaceRect = nullptr;
    Rect textureRect{0, 0, 1, 1};
    Vec2 scratchBoundsSize{};
    Vec2 imageSize{};
    Vec2 eraseStartPosition{};
    Vec2 eraseEndPosition{};
    Vec2 erasePosition{};
    bool isCanvasOverlay = false;
    bool isFirstFrame = true;
    bool isScratching = false;
    bool isStartPosition = true;
    // The finger of the current stroke, the full 64-bit id as SDL reports it; -1 for none.
    int64_t fingerId = -1;

    bool IsScratching() const { return isScratching; }

    // Takes back the last stroke that stamped the mask: the mask returns to what it was before
    // it, and the meter measures again on the next frame. False when there is none to take back
    // (a fresh mask has none; at most StrokeHistory::Depth are kept).
    bool UndoStroke();
    bool CanUndo() const { return !m_history.empty(); }
    // Whether the meter should measure this frame: while a stroke goes on, and once after a
    // stroke was taken back. The meter calls measured() when it has.
    bool wants_measure() const { return isScratching || m_measure_once; }
    void measured() { m_measure_once = false; }

    // The fields a scene sets on every kind of surface.
    template <typename R>
    static void reflect_surface(R& r) {
        r.field("MainCamera", &ScratchSurfaceBase::MainCamera);
        r.field("RenderTextureQuality", &ScratchSurfaceBase::RenderTextureQuality,
                {{"Low", Low}, {"Medium", Medium}, {"High", High}});
    }

    void start() override;
    void update() override;
    void on_post_render() override;

protected:
    // Builds a new, transparent mask and binds it to the camera and both materials; its texels
    // on the nail are marked when the camera next renders. On a scene object without a camera
    // it logs "Camera not found!" and keeps the old mask.
    void CreateRenderTexture();

    // Whether stamps may be drawn this frame; strokes are tracked either way.
    virtual bool stamping_allowed() const { return true; }
    // Called when a new touch is taken up or the pointer button goes down.
    virtual void on_stroke_taken_up() {}

    void GetScratchBounds();
    // scratchBoundsSize: the world size of the measured host as it is now.
    void measure_world_size();
    void OnScratch(Vec2 position);
    void ScratchHole();
    void ScratchLine();
    void DrawQuad(Rect rect);

private:
    // The picture the host draws the mask over, or null when it shows none of its own.
    const Texture* covering_texture() const;
    // Marks blue in the bound, still unstamped mask: 1 where the covering is at least half
    // opaque, 0 elsewhere; 1 everywhere when the host shows no picture (or the shader for it
    // is not usable, which is logged), so the whole mask counts.
    void mark_nail_area();
    // Centres a stamp of the brush's texel size on an image point.
    void draw_stamps(const std::vector<Vec2>& centres);
    void stamp_at(Vec2 centre, Vec2 brush);
    // Before the first stamp of a stroke that reaches the mask, the mask is saved for undo.
    void save_before_first_stamp(const std::vector<Vec2>& centres, Vec2 brush);
    Vec2 brush_size() const;

    std::shared_ptr<Material> m_nail_area;  // made on first use, with NailAreaShader
    ObjectId m_measured = 0;                // the host GetScratchBounds measured
    PictureFrame m_measured_in;             // the picture it was measured in
    bool m_nail_area_pending = false;       // the current mask is not marked yet
    StrokeHistory m_history;
    bool m_stroke_saved = false;  // this stroke's mask is in the history already
    bool m_measure_once = false;
};

}  // namespace lacq::game
