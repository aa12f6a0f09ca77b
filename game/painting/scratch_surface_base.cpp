#include "game/painting/scratch_surface_base.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/immediate.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace lacq::game {

namespace {

// One quad of `rect` showing the texture's `t`, into the list being built.
void quad(Immediate& gl, Rect rect, Rect t) {
    gl.tex_coord(t.x, t.y + t.height);
    gl.vertex(rect.x, rect.y + rect.height, 0);
    gl.tex_coord(t.x + t.width, t.y + t.height);
    gl.vertex(rect.x + rect.width, rect.y + rect.height, 0);
    gl.tex_coord(t.x + t.width, t.y);
    gl.vertex(rect.x + rect.width, rect.y, 0);
    gl.tex_coord(t.x, t.y);
    gl.vertex(rect.x, rect.y, 0);
}

}  // namespace

void ScratchSurfaceBase::start() {
    GetScratchBounds();
    CreateRenderTexture();
}

void ScratchSurfaceBase::GetScratchBounds() {
    if (!Surface) {
        log_error("Scratch surface '{}': no surface to measure", object().name());
        return;
    }
    SceneObject& host = Surface->object();
    scratchRenderer = host.get<Renderer>();
    surfaceRect = host.get<ui::RectTransform>();
    m_measured = host.id();
    m_measured_in = world().application().picture();
    if (scratchRenderer) {
        if (const Texture* texture = scratchRenderer->main_texture())
            imageSize = {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    } else if (surfaceRect) {
        imageSize = {surfaceRect->width(), surfaceRect->height()};
        if (ui::Canvas* canvas = host.get_in_parent<ui::Canvas>()) isCanvasOverlay = canvas->is_overlay();
    } else {
        log_error("Scratch surface '{}': '{}' has neither a renderer nor a layout rectangle", object().name(),
                  host.name());
    }
    measure_world_size();
}

void ScratchSurfaceBase::measure_world_size() {
    SceneObject* host = world().get(m_measured);
    if (!host) return;
    if (scratchRenderer && host->get<Renderer>() == scratchRenderer) {
        Vec3 size = scratchRenderer->bounds().size();
        scratchBoundsSize = {size.x, size.y};
    } else if (surfaceRect && host->get<ui::RectTransform>() == surfaceRect) {
        Vec3 scale = host->transform().lossy_scale();
        scratchBoundsSize = {surfaceRect->width() * scale.x, surfaceRect->height() * scale.y};
    }
}

void ScratchSurfaceBase::CreateRenderTexture() {
    thisCamera = object().get<Camera>();
    if (!thisCamera) {
        log_error("Camera not found!");
        return;
    }
    float q = static_cast<float>(static_cast<int>(RenderTextureQuality));
    int width = static_cast<int>(imageSize.x / q), height = static_cast<int>(imageSize.y / q);
    if (width < 1 || height < 1) {
        log_error("Scratch surface '{}': a {}x{} surface is too small for a mask", object().name(), imageSize.x,
                  imageSize.y);
        return;
    }
    auto mask = RenderTexture::create(width, height);
    // Filtered, so the mask shader draws a smooth edge where the host is larger than its mask.
    mask->set_filter(FilterMode::Bilinear);
    mask->set_wrap(WrapMode::Clamp);
    // A new framebuffer is not transparent on every driver; the erasing relies on it.
    if (RenderSystem* render = world().system<RenderSystem>()) {
        RenderTargetStack& targets = render->device().targets();
        targets.push(mask);
        targets.clear(Color::clear());
        targets.pop();
    }
    if (ScratchSurface) ScratchSurface->set_texture(MaskTexProperty, mask);
    if (Progress) Progress->set_texture(MainTexProperty, mask);
    thisCamera->set_target_texture(mask);
    renderTexture = std::move(mask);
    m_nail_area_pending = true;
    m_history.clear();
    m_stroke_saved = false;
}

bool ScratchSurfaceBase::UndoStroke() {
    RenderSystem* render = world().system<RenderSystem>();
    if (!render || !renderTexture) return false;
    if (!m_history.take_back(render->device().targets(), *renderTexture)) return false;
    m_measure_once = true;
    return true;
}

const Texture* ScratchSurfaceBase::covering_texture() const {
    if (!Surface) return nullptr;
    // Looked up when marking: the colour choice may move the surface to another host.
    SceneObject& host = Surface->object();
    if (auto* image = host.get<ui::Image>()) return image->sprite.texture.get();
    if (auto* sprite = host.get<SpriteRenderer>()) return sprite->sprite.texture.get();
    if (auto* renderer = host.get<Renderer>()) return renderer->main_texture();
    return nullptr;
}

void ScratchSurfaceBase::mark_nail_area() {
    m_nail_area_pending = false;
    RenderSystem* render = world().system<RenderSystem>();
    if (!render) return;
    if (!m_nail_area) {
        m_nail_area = std::make_shared<Material>(render->shaders().get(NailAreaShader));
        if (!m_nail_area->shader()->valid())
            log_error("Scratch surface '{}': shader '{}' is not usable; the meter counts the whole mask",
                      object().name(), NailAreaShader);
    }
    const Texture* covering = covering_texture();
    if (!covering || !m_nail_area->shader()->valid()) {
        render->device().targets().clear({0, 0, 1, 0});
        return;
    }
    // The covering at the texture coordinates the mask shader samples the mask at.
    Immediate& gl = render->device().immediate();
    gl.push_matrix();
    gl.load_ortho();
    m_nail_area->set_pass(0, covering);
    gl.begin_quads();
    gl.color(Color::white());
    quad(gl, {0, 0, 1, 1}, {0, 0, 1, 1});
    gl.end();
    gl.pop_matrix();
}

void ScratchSurfaceBase::update() {
    // The canvases were fitted to a resized picture at the start of this frame. What is under
    // a held finger may have changed with it, so a stroke under way goes on from its next point
    // as if taken up afresh, never joined across the resize.
    if (m_measured && world().application().picture() != m_measured_in) {
        m_measured_in = world().application().picture();
        measure_world_size();
        isScratching = false;
        isStartPosition = true;
    }
    Input* input = world().system<Input>();
    if (!input) return;
    // Touches while a finger is down, else the pointer: decided each frame, so a mouse used
    // after a touch (or before one) still scratches.
    if (input->touch_in_use()) {
        for (const Touch& touch : input->touches()) {
            if (touch.phase == TouchPhase::Began && fingerId == -1) {
                fingerId = touch.finger_id;
                isScratching = false;
                isStartPosition = true;
                m_stroke_saved = false;
                on_stroke_taken_up();
            }
            if (touch.finger_id == fingerId) {
                if (touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary)
                    OnScratch(touch.position);
                if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
                    fingerId = -1;
                    isScratching = false;
                }
            }
        }
    } else {
        fingerId = -1;  // no finger is down
        if (input->pointer_pressed()) {
            isScratching = false;
            isStartPosition = true;
            m_stroke_saved = false;
            on_stroke_taken_up();
        }
        if (input->pointer_released()) isScratching = false;
        if (input->pointer_held()) OnScratch(input->pointer_position());
    }
}

void ScratchSurfaceBase::OnScratch(Vec2 position) {
    if (!Surface) return;
    Vec3 w{position.x, position.y, 0};
    if (!isCanvasOverlay) {
        if (!MainCamera) return;
        w = MainCamera->screen_to_world_point({position.x, position.y, 0});
    }
    Vec3 local = Surface->inverse_transform_point(w);
    Vec3 scale = Surface->lossy_scale();
    Vec2 s{scale.x, scale.y};
    Vec2 b = scratchBoundsSize;
    Vec2 i = imageSize;
    Vec3 p = Surface->position();
    Vec3 corner = Surface->inverse_transform_point({p.x - b.x * s.x * 0.5f, p.y - b.y * s.y * 0.5f, p.z});
    // Kept exactly as the surfaces have always computed it: for an unrotated surface with a
    // centred pivot it is the offset from the lower-left corner in image units.
    erasePosition.x = i.x / b.x / s.x * ((local.x * s.x - corner.x) * s.x);
    erasePosition.y = i.y / b.y / s.y * ((local.y * s.y - corner.y) * s.y);

    // Points alternate between the two ends, so every second segment spans two intervals.
    if (isStartPosition) {
        eraseEndPosition = eraseStartPosition;
        eraseStartPosition = erasePosition;
    } else {
        eraseEndPosition = erasePosition;
    }
    isStartPosition = !isStartPosition;
    if (!isScratching) {
        isScratching = true;
        eraseEndPosition = eraseStartPosition;  // the first point of a stroke is a single hole
    }
}

void ScratchSurfaceBase::on_post_render() {
    if (isFirstFrame) {
        if (RenderSystem* render = world().system<RenderSystem>()) render->device().targets().clear(Color::clear());
        isFirstFrame = false;
    }
    // Before any stamp, so the mask is still transparent where the mark is drawn.
    if (m_nail_area_pending) mark_nail_area();
    if (!isScratching) return;
    if (!stamping_allowed()) return;
    if ((eraseStartPosition - eraseEndPosition).sqr_length() < 9.99999944e-11f) ScratchHole();
    else ScratchLine();
}

Vec2 ScratchSurfaceBase::brush_size() const {
    std::shared_ptr<Texture> brush = Eraser ? Eraser->main_texture() : nullptr;
    if (!brush) return {};
    return {static_cast<float>(brush->width()), static_cast<float>(brush->height())};
}

void ScratchSurfaceBase::stamp_at(Vec2 c, Vec2 b) {
    DrawQuad({(c.x - b.x * 0.5f) / imageSize.x, (c.y - b.y * 0.5f) / imageSize.y, b.x / imageSize.x,
              b.y / imageSize.y});
}

void ScratchSurfaceBase::save_before_first_stamp(const std::vector<Vec2>& centres, Vec2 b) {
    if (m_stroke_saved || !renderTexture) return;
    // A press that stamps nothing on the mask (a tap on a button beside the nail) is no stroke.
    bool reaches = std::any_of(centres.begin(), centres.end(), [&](Vec2 c) {
        return c.x + b.x * 0.5f > 0 && c.x - b.x * 0.5f < imageSize.x && c.y + b.y * 0.5f > 0 &&
               c.y - b.y * 0.5f < imageSize.y;
    });
    if (!reaches) return;
    m_history.save(world().system<RenderSystem>()->device().targets(), *renderTexture);
    m_stroke_saved = true;
}

// The drawing frame every stamp is made in: saved matrices, the (0,0)-(1,1) projection over
// the whole mask, the brush's pass, one list of quads in opaque white.
void ScratchSurfaceBase::draw_stamps(const std::vector<Vec2>& centres) {
    RenderSystem* render = world().system<RenderSystem>();
    if (!render || !Eraser || centres.empty()) return;
    Vec2 b = brush_size();
    save_before_first_stamp(centres, b);
    Immediate& gl = render->device().immediate();
    gl.push_matrix();
    gl.load_ortho();
    Eraser->set_pass(0);
    gl.begin_quads();
    gl.color(Color::white());
    for (Vec2 c : centres) stamp_at(c, b);
    gl.end();
    gl.pop_matrix();
}

void ScratchSurfaceBase::ScratchHole() { draw_stamps({erasePosition}); }

void ScratchSurfaceBase::ScratchLine() {
    int q = static_cast<int>(RenderTextureQuality);
    int n = static_cast<int>((eraseStartPosition - eraseEndPosition).length()) / q;
    if (n < 1) return;
    // Stamps from the start towards the end; the end point itself is left for the next segment.
    Vec2 step = (eraseEndPosition - eraseStartPosition) / static_cast<float>(n);
    std::vector<Vec2> centres;
    centres.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) centres.push_back(eraseStartPosition + step * static_cast<float>(i));
    draw_stamps(centres);
}

void ScratchSurfaceBase::DrawQuad(Rect rect) {
    quad(world().system<RenderSystem>()->device().immediate(), rect, textureRect);
}

}  // namespace lacq::game
