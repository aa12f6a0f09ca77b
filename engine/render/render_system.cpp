#include "engine/render/render_system.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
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

}  // namespace

RenderSystem::RenderSystem(Display& display, const std::string& shader_folder, const std::string& shader_cache_folder)
    : m_display(display), m_shaders(shader_folder, shader_cache_folder), m_batch(display.device(), make_default_material(m_shaders)) {}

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
        if (!m_platform_views_drawn) read_game_frame();
        else log_warning("RenderSystem: the game's frame was asked for too late, after the platform's views were drawn over it");
    }
    return m_game_frame;
}

void RenderSystem::begin_frame(World& world) {
    world.application().set_picture(m_display.picture());
}

void RenderSystem::render(World& world) {
    m_batch.reset_stats();
    device().immediate().reset_stats();
    RenderTargetStack& targets = device().targets();
    // The bars beside the picture take their calm colour; the picture starts every frame
    // black, whatever the cameras draw over it.
    targets.clear_window(m_display.letterbox_color());
    targets.clear({0, 0, 0, 1});

    // The world keeps the cameras and each layer's renderers listed as the scene changes.
    std::vector<Camera*> cameras;
    for (Camera* c : world.index<RenderIndex>().cameras())
        if (c->enabled && c->object().active_in_hierarchy()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cameras) render_camera(world, *c);
    m_draw_calls_last_frame = m_batch.draw_calls() + device().immediate().draw_calls();
}

void RenderSystem::render_camera(World& world, Camera& camera) {
    RenderTargetStack& targets = device().targets();
    targets.push(camera.target_texture());
    if (camera.clear_flags == CameraClearFlags::SolidColor) targets.clear(camera.background_color);
    if (camera.culling_mask != 0) {
        // In hierarchy order, then by sorting order; an earlier camera's hooks may have
        // changed the scene, so each camera asks afresh.
        std::vector<const Renderer*> renderers;
        world.index<RenderIndex>().collect(camera.culling_mask, renderers);
        std::stable_sort(renderers.begin(), renderers.end(),
                         [](const Renderer* a, const Renderer* b) { return a->sorting_order < b->sorting_order; });
        m_batch.begin(camera.view_projection());
        for (const Renderer* r : renderers) r->draw(m_batch);
        m_batch.end();
    }
    // Hooks may destroy or add components; walk by index and re-check.
    SceneObject& host = camera.object();
    for (size_t i = 0; i < host.components().size() && !host.is_destroyed(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(host.components()[i].get());
        if (b && b->is_active_and_enabled()) b->on_post_render();
    }
    targets.pop();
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
    if (!m_requested_game.empty()) {
        hand_over(m_requested_game, m_game_capture);
        // A frame asked for too late is empty, and each of its files fails with a log line.
        m_game_capture.write(game_frame());
    }
    if (!m_requested.empty()) {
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

void RenderSystem::present(World&) { m_display.present(); }

}  // namespace lacq
