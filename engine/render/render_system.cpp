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

void RenderSystem::capture_game_frame(const std::string& path) { m_requested_game.push_back(path); }

void RenderSystem::read_game_frame() {
    RenderTargetStack& targets = device().targets();
    // The screen, whatever a camera or an end-of-frame routine left bound.
    targets.push(nullptr);
    m_game_frame = targets.read_pixels(0, 0, targets.screen_width(), targets.screen_height());
    targets.pop();
    m_game_frame.make_opaque();
    m_game_frame_read = true;
}

void RenderSystem::game_frame_drawn() {
    if (m_platform_views_drawn) return;
    m_platform_views_drawn = true;
    // Read only when someone wants it: a full-screen read costs a stall of the pipeline.
    if (m_keep_game_frame || !m_requested_game.empty()) read_game_frame();
}

const Image& RenderSystem::game_frame() {
    if (!m_game_frame_read) {
        // With nothing of the platform's drawn yet, the screen is the game's frame as it stands.
        if (!m_screen_drawn) log_warning("RenderSystem: the game's frame was asked for on a frame not drawn; keep_game_frame() before it renders draws it");
        else if (!m_platform_views_drawn) read_game_frame();
        else log_warning("RenderSystem: the game's frame was asked for too late, after the platform's views were drawn over it");
    }
    return m_game_frame;
}

void RenderSystem::begin_frame(World& world) {
    world.application().set_picture(m_display.picture());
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

    // A frame at whose end another scene replaces this one is not put on the screen unless it
    // is read: the next picture is the new scene's, and drawing this one would only keep the
    // player waiting longer for it. Its render textures are drawn as on any frame.
    bool replaced = world.is_loading_scene();
    bool forced = (m_screen_frames == ScreenFrames::Always && !replaced) || m_draw_requested || !m_requested.empty() ||
                  !m_requested_game.empty() || m_keep_game_frame || m_frames_drawn == 0 ||
                  m_display.picture_lost();
    m_draw_requested = false;
    bool canvas = m_screen_frames == ScreenFrames::WhenChanged;
    if (canvas != targets.has_screen_canvas()) {
        targets.set_screen_canvas(canvas);
        forced = true;
    }
    bool sign = canvas && !replaced && fingerprint_tells(cameras);
    bool draw = forced || (canvas && !sign && !replaced);
    if (sign) {
        m_now.clear(targets.screen_width(), targets.screen_height());
        m_batch.set_signature(&m_now, draw);
        Fingerprint black;
        black.add(kScreenClear);
        m_now.add_whole(black.value());
    }
    if (draw) {
        // The bars beside the picture take their calm colour: with the picture, when it is
        // drawn in the window; when it is put on the window, when it is drawn into a canvas.
        if (!targets.has_screen_canvas()) targets.clear_window(m_display.letterbox_color());
        // The screen starts every frame black, whatever the cameras draw over it.
        targets.clear(kScreenClear);
    }
    for (Camera* c : cameras) render_camera(world, *c, draw);
    render_overlays(world, draw || sign);
    m_batch.set_signature(nullptr);

    m_drawn_box = PixelBox{};
    if (sign && !draw) {
        // Only where the parts differ from the picture on the screen.
        PixelBox changed = m_shown_known ? FrameSignature::difference(m_shown, m_now) : m_now.whole();
        if (!changed.empty()) {
            draw_screen_again(world, cameras, changed);
            draw = true;
            m_drawn_box = changed;
        }
    }
    m_screen_drawn = draw;
    // What the screen shows, as far as a fingerprint tells.
    if (sign) std::swap(m_shown, m_now);
    m_shown_known = sign;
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
    targets.set_screen_clip(box);
    targets.clear(kScreenClear);
    for (Camera* c : cameras) {
        if (c->target_texture()) continue;
        targets.push(nullptr);
        if (c->clear_flags == CameraClearFlags::SolidColor) targets.clear(c->background_color);
        if (c->culling_mask != 0) draw_renderers(world, *c);
        targets.pop();
    }
    render_overlays(world, true);
    targets.clear_screen_clip();
}

void RenderSystem::render_overlays(World& world, bool draw) {
    for (ScreenOverlay* overlay : world.systems<ScreenOverlay>()) overlay->render_overlay(world, draw);
}

void RenderSystem::end_of_frame(World& world) {
    auto hand_over = [&world](std::vector<std::string>& requested, ScreenCapture& capture) {
        for (const std::string& name : requested) {
            // A relative name lands in the persistent data folder.
            std::filesystem::path path(name);
            if (path.is_relative()) path = std::filesystem::path(world.application().persistent_data_path()) / path;
            capture.request(path.string());
        }
        requested.clear();
    };
    // Pictures asked for on a frame not drawn wait for the next, which is.
    if (m_screen_drawn && !m_requested_game.empty()) {
        hand_over(m_requested_game, m_game_capture);
        // A frame asked for too late is empty, and each of its files fails with a log line.
        m_game_capture.write(game_frame());
    }
    if (m_screen_drawn && !m_requested.empty()) {
        hand_over(m_requested, m_capture);
        for (const ScreenCapture::Result& r : m_capture.process(device().targets())) {
            m_last_screenshot = r.ok ? r.path : std::string{};
            m_last_width = r.width;
            m_last_height = r.height;
        }
    }
    m_keep_game_frame = false;
    m_platform_views_drawn = false;
    m_game_frame_read = false;
    m_game_frame = Image{};
}

void RenderSystem::present(World&) {
    if (m_screen_drawn) {
        RenderTargetStack& targets = device().targets();
        ++m_frames_drawn;
        if (!targets.has_screen_canvas()) {
            m_display.present();
            return;
        }
        const PictureFrame& picture = m_display.picture();
        // A small change is shown by itself where the window can show part of its back buffer;
        // the back buffer must hold the window's picture for that, which a swap does not leave.
        bool small = !m_drawn_box.empty() && 4 * m_drawn_box.area() <= static_cast<long long>(picture.width) * picture.height;
        if (small && m_display.can_show_part() && m_display.back_buffer_shown()) {
            targets.copy_canvas_to_window(m_drawn_box);
            m_display.show_part(PixelBox{picture.x + m_drawn_box.x0, picture.y + m_drawn_box.y0,
                                         picture.x + m_drawn_box.x1, picture.y + m_drawn_box.y1});
            return;
        }
        // Bars, then the whole picture.
        targets.clear_window(m_display.letterbox_color());
        targets.copy_canvas_to_window();
        if (small && m_display.can_show_part())
            m_display.show_part(PixelBox{0, 0, m_display.drawable_width(), m_display.drawable_height()});
        else
            m_display.present();
    } else {
        m_display.finish_unpresented();
    }
}

}  // namespace lacq
