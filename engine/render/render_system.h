#pragma once
// Draws the world every frame: cameras from the lowest depth up, each into its target (a
// render texture or the screen), then each camera's after-render hooks while its target is
// bound. Other systems registered after it (the UI) draw over the screen in the same render
// step. At the end of the frame it writes the screenshots asked for, then presents.
//
// Two pictures of a frame: the screen as the player sees it (capture_screenshot), and the
// game's own frame (capture_game_frame, game_frame), which leaves out the views a platform
// service lays over the game (ui::Canvas::platform_view: ad banners, full-screen ads). The UI
// renderer says where in its drawing the game's frame ends (game_frame_drawn); a frame with no
// platform view on screen is the game's frame whole.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/render/image.h"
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
    // Writes the game's own frame to a PNG at the end of the current frame: as rendered, but
    // without the platform's views over it. A relative path lands in the persistent data folder.
    void capture_game_frame(const std::string& path);
    // Asks for this frame's game frame to be kept for game_frame(): call before the frame is
    // drawn (an input handler, an update).
    void keep_game_frame() { m_keep_game_frame = true; }
    // From the end of the drawing to the end of the frame (an end-of-frame routine): the game's
    // frame, opaque, bottom row first. Empty when it was not asked for in time and platform
    // views have been drawn over it since.
    const Image& game_frame();
    // The UI renderer, before it draws the first platform view of the frame: what is on the
    // screen now is the game's frame.
    void game_frame_drawn();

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
    void read_game_frame();

    std::vector<std::string> m_requested;
    std::vector<std::string> m_requested_game;
    ScreenCapture m_capture;
    ScreenCapture m_game_capture;
    bool m_keep_game_frame = false;
    bool m_platform_views_drawn = false;  // this frame, over the game's frame
    bool m_game_frame_read = false;
    Image m_game_frame;
    std::string m_last_screenshot;
    int m_last_width = 0, m_last_height = 0;
    int m_draw_calls_last_frame = 0;
};

}  // namespace lacq
