#include "engine/render/render_system.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/gl.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/render_index.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

namespace lacq {
namespace {

std::shared_ptr<Material> make_default_material(ShaderLibrary& shaders) {
    return std::make_shared<Material>(shaders.get("sprite"));
}

bool has_active_behaviour(SceneObject& object) {
    for (auto& c : object.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->is_active_and_enabled()) return true;
    return false;
}

constexpr Color kScreenClear{0, 0, 0, 1};

}  // namespace

RenderSystem::RenderSystem(Display& display, const std::string& shader_folder, const std::string& shader_cache_folder)
    : m_display(display),
      m_shaders(shader_folder, shader_cache_folder),
      m_batch(display.device(), make_default_material(m_shaders)),
      m_screen_frames(display.headless() ? ScreenFrames::WhenRead : ScreenFrames::WhenChanged) {}

RenderSystem::~RenderSystem() = default;

GraphicsDevice& RenderSystem::device() { return m_display.device(); }

void RenderSystem::capture_screenshot(const std::string& path) { m_requested.push_back(path); }

void RenderSystem::begin_frame(World& world) {
    world.application().set_screen_size(m_display.drawable_width(), m_display.drawable_height());
}

bool RenderSystem::fingerprint_tells(const std::vector<Camera*>& cameras) {
    // A fingerprint walks the frame once and draws it afterwards if it changed. That gives
    // the same picture unless a screen camera's hooks draw (they run once, in the walk, and
    // are not fingerprinted), or a render texture is drawn after a screen camera that may
    // show it.
    bool screen_seen = false;
    for (Camera* c : cameras) {
        if (c->target_texture()) {
            if (screen_seen) return false;
            continue;
        }
        screen_seen = true;
        if (has_active_behaviour(c->object())) return false;
    }
    return true;
}

void RenderSystem::render(World& world) {
    m_batch.reset_stats();
    device().immediate().reset_stats();
    RenderTargetStack& targets = device().targets();

    // The world keeps the cameras and each layer's renderers listed as the scene changes.
    std::vector<Camera*> cameras;
    for (Camera* c : world.index<RenderIndex>().cameras())
        if (c->enabled && c->object().active_in_hierarchy()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    bool forced = m_screen_frames == ScreenFrames::Always || m_draw_requested || !m_requested.empty() ||
                  m_frames_drawn == 0 || m_display.picture_lost();
    m_draw_requested = false;
    bool canvas = m_screen_frames == ScreenFrames::WhenChanged;
    if (canvas != targets.has_screen_canvas()) {
        targets.set_screen_canvas(canvas);
        forced = true;
    }
    bool sign = canvas && fingerprint_tells(cameras);
    bool draw = forced || (canvas && !sign);
    if (sign) {
        m_now.clear(targets.screen_width(), targets.screen_height());
        m_batch.set_signature(&m_now, draw);
        Fingerprint black;
        black.add(kScreenClear);
        m_now.add_whole(black.value());
    }
    // The screen starts every frame black, whatever the cameras draw over it.
    if (draw) targets.clear(kScreenClear);
    for (Camera* c : cameras) render_camera(world, *c, draw);
    render_overlays(world, draw || sign);
    m_batch.set_signature(nullptr);

    if (sign && !draw) {
        // Only where the parts differ from the picture on the screen.
        PixelBox changed = m_shown_known ? FrameSignature::difference(m_shown, m_now) : m_now.whole();
        if (!changed.empty()) {
            draw_screen_again(world, cameras, changed);
            draw = true;
        }
    }
    m_screen_drawn = draw;
    // What the screen shows, as far as a fingerprint tells.
    if (sign) std::swap(m_shown, m_now);
    m_shown_known = sign;
    m_draw_calls_last_frame = m_batch.draw_calls() + device().immediate().draw_calls();
}

void RenderSystem::render_camera(World& world, Camera& camera, bool draw) {
    RenderTargetStack& targets = device().targets();
    bool to_screen = camera.target_texture() == nullptr;
    // Render textures are always drawn and never fingerprinted; the screen as the frame asks.
    FrameSignature* signature = m_batch.signature();
    bool also_draw = m_batch.also_draws();
    if (!to_screen) m_batch.set_signature(nullptr);
    bool fingerprinted = to_screen && signature;
    bool drawn = !to_screen || draw;
    targets.push(camera.target_texture());
    if (drawn || fingerprinted) {
        if (camera.clear_flags == CameraClearFlags::SolidColor) {
            if (fingerprinted) {
                Fingerprint clear;
                clear.add(camera.background_color);
                signature->add_whole(clear.value());
            }
            if (drawn) targets.clear(camera.background_color);
        }
        if (camera.culling_mask != 0) draw_renderers(world, camera);
    }
    // Hooks may destroy or add components; walk by index and re-check.
    SceneObject& host = camera.object();
    for (size_t i = 0; i < host.components().size() && !host.is_destroyed(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(host.components()[i].get());
        if (b && b->is_active_and_enabled()) b->on_post_render();
    }
    targets.pop();
    m_batch.set_signature(signature, also_draw);
}

void RenderSystem::draw_renderers(World& world, Camera& camera) {
    // In hierarchy order, then by sorting order; an earlier camera's hooks may have changed
    // the scene, so each camera asks afresh.
    std::vector<const Renderer*> renderers;
    world.index<RenderIndex>().collect(camera.culling_mask, renderers);
    std::stable_sort(renderers.begin(), renderers.end(),
                     [](const Renderer* a, const Renderer* b) { return a->sorting_order < b->sorting_order; });
    m_batch.begin(camera.view_projection());
    for (const Renderer* r : renderers) r->draw(m_batch);
    m_batch.end();
}

void RenderSystem::draw_screen_again(World& world, const std::vector<Camera*>& cameras, PixelBox box) {
    // Only the screen's part, inside the box: the render textures are drawn and the hooks have
    // run. The canvas keeps the rest from the last frame drawn.
    RenderTargetStack& targets = device().targets();
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    targets.clear(kScreenClear);
    for (Camera* c : cameras) {
        if (c->target_texture()) continue;
        targets.push(nullptr);
        if (c->clear_flags == CameraClearFlags::SolidColor) targets.clear(c->background_color);
        if (c->culling_mask != 0) draw_renderers(world, *c);
        targets.pop();
    }
    render_overlays(world, true);
    glDisable(GL_SCISSOR_TEST);
}

void RenderSystem::render_overlays(World& world, bool draw) {
    for (ScreenOverlay* overlay : world.systems<ScreenOverlay>()) overlay->render_overlay(world, draw);
}

void RenderSystem::end_of_frame(World& world) {
    if (m_requested.empty() || !m_screen_drawn) return;
    for (const std::string& requested : m_requested) {
        // A relative name lands in the persistent data folder.
        std::filesystem::path path(requested);
        if (path.is_relative()) path = std::filesystem::path(world.application().persistent_data_path()) / path;
        m_capture.request(path.string());
    }
    m_requested.clear();
    for (const ScreenCapture::Result& r : m_capture.process(device().targets())) {
        m_last_screenshot = r.ok ? r.path : std::string{};
        m_last_width = r.width;
        m_last_height = r.height;
    }
}

void RenderSystem::present(World&) {
    if (m_screen_drawn) {
        device().targets().copy_canvas_to_window();
        m_display.present();
        ++m_frames_drawn;
    } else {
        m_display.finish_unpresented();
    }
}

}  // namespace lacq
