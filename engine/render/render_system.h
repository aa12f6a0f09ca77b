#pragma once
// Draws the world every frame: cameras from the lowest depth up, each into its target (a
// render texture or the screen), then each camera's after-render hooks while its target is
// bound. Other systems registered after it (the UI) draw over the screen in the same render
// step. At the end of the frame it writes the screenshots asked for, then presents.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/render/screen_capture.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_batch.h"

namespace lacq {

class Camera;
class Display;
class GraphicsDevice;
class Material;

class RenderSystem : public FrameSystem {
public:
    // `shader_folder` holds the game's .shader files (assets/shaders); linked programs are
    // kept in `shader_cache_folder` across launches, none when it is empty.
    RenderSystem(Display& display, const std::string& shader_folder, const std::string& shader_cache_folder = {});
    ~RenderSystem() override;

    Display& display() { return m_display; }
    GraphicsDevice& device();
    ShaderLibrary& shaders() { return m_shaders; }
    SpriteBatch& batch() { return m_batch; }
    const std::shared_ptr<Material>& default_material() const { return m_batch.default_material(); }

    // Writes the frame as rendered to a PNG at the end of the current frame. A relative path
    // lands in the persistent data folder.
    void capture_screenshot(const std::string& path);
    // The last screenshot written: its path, or empty if none or it failed.
    const std::string& last_screenshot() const { return m_last_screenshot; }
    // Width and height of the last screenshot written.
    int last_screenshot_width() const { return m_last_width; }
    int last_screenshot_height() const { return m_last_height; }

    int draw_calls_last_frame() const { return m_draw_calls_last_frame; }

    void begin_frame(World& world) override;
    void render(World& world) override;
    void end_of_frame(World& world) override;
    void present(World& world) override;

private:
    void render_camera(World& world, Camera& camera);

    Display& m_display;
    ShaderLibrary m_shaders;
    SpriteBatch m_batch;
    std::vector<std::string> m_requested;
    ScreenCapture m_capture;
    std::string m_last_screenshot;
    int m_last_width = 0, m_last_height = 0;
    int m_draw_calls_last_frame = 0;
};

}  // namespace lacq
