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
    if (m_requested.empty()) return;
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

void RenderSystem::present(World&) { m_display.present(); }

}  // namespace lacq
