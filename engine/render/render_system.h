#pragma once
// Draws the world every frame: cameras from the lowest depth up, each into its target (a
// render texture or the screen), then each camera's after-render hooks while its target is
// bound, then the screen overlays among the world's systems (the UI's canvases) over the
// screen. At the end of the frame it writes the screenshots asked for, then presents.
//
// Two pictures of a frame: the screen as the player sees it (capture_screenshot), and the
// game's own frame (capture_game_frame, game_frame), which leaves out the views a platform
// service lays over the game (ui::Canvas::platform_view: ad banners, full-screen ads). The UI
// renderer says where in its drawing the game's frame ends (game_frame_drawn); a frame with no
// platform view on screen is the game's frame whole.
//
// Every frame is updated and every render texture drawn (the painting's masks, the meters),
// but a frame is drawn to the screen and presented only when it is worth it, as
// `screen_frames` says:
//
//   Always       every frame.
//   WhenRead     only a frame that is read: a screenshot or the game's frame asked for before
//                it renders, or draw_this_frame(). Headless displays start so: nobody looks at
//                the others.
//   WhenChanged  only a frame whose picture differs from the one on the screen, and only
//                where it differs: the frame is walked as for drawing into a fingerprint of
//                its parts (frame_signature.h), and the box where they differ from the last
//                picture is drawn again into the screen's canvas (the picture drawn into a
//                texture of its own, which keeps the rest) and put on the window between the
//                bars. Windows start so: a still menu costs its updates, a pulsing button its
//                own pixels.
//
// The first frame is always drawn, and so is a frame after the display lost its picture (a
// resize, a new place of the picture in the window). A frame at whose end another scene is
// loaded is drawn only when it is read, under each of them: the next picture is the new
// scene's. A frame drawn is drawn exactly as under Always.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/render/frame_signature.h"
#include "engine/render/image.h"
#include "engine/render/screen_capture.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_batch.h"

namespace lacq {

class Camera;
class Display;
class GraphicsDevice;
class Material;

// Something drawn over the screen after the cameras, registered as a frame system beside the
// render system (ui::UiRenderer). The render system calls every one, in the order of the
// world's systems, at the end of its render, and again should it walk the frame twice.
class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    // Draws into the render system's batch over the screen. With `draw` false the frame is
    // not drawn: only bring up to date what code after the render may read (the layout).
    virtual void render_overlay(World& world, bool draw) = 0;
};

enum class ScreenFrames { Always, WhenRead, WhenChanged };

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
    // lands in the persistent data folder. Asked for after this frame rendered and not drawn,
    // it waits for the next frame, which is drawn.
    void capture_screenshot(const std::string& path);
    // Writes the game's own frame to a PNG at the end of the current frame: as rendered, but
    // without the platform's views over it. A relative path lands in the persistent data folder.
    void capture_game_frame(const std::string& path);
    // Asks for this frame's game frame to be kept for game_frame(), which draws the frame: call
    // before the frame renders (an input handler, an update).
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

    ScreenFrames screen_frames() const { return m_screen_frames; }
    void set_screen_frames(ScreenFrames frames) { m_screen_frames = frames; }
    // The screen is read at the end of this frame (its pixels, a picture of a part): it is
    // drawn. Call before the frame renders.
    void draw_this_frame() { m_draw_requested = true; }
    // Whether this frame was drawn to the screen (once it rendered), and how many frames were.
    bool screen_drawn() const { return m_screen_drawn; }
    uint64_t frames_drawn() const { return m_frames_drawn; }

    void begin_frame(World& world) override;
    void render(World& world) override;
    void end_of_frame(World& world) override;
    void present(World& world) override;

private:
    // Whether a fingerprint of the frame tells its picture (see render_system.cpp).
    static bool fingerprint_tells(const std::vector<Camera*>& cameras);
    void render_camera(World& world, Camera& camera, bool draw);
    void draw_renderers(World& world, Camera& camera);
    void draw_screen_again(World& world, const std::vector<Camera*>& cameras, PixelBox box);
    void render_overlays(World& world, bool draw);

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

    ScreenFrames m_screen_frames;
    bool m_draw_requested = false;
    bool m_screen_drawn = false;
    // Where this frame drew the screen again, in the picture; empty when it drew it whole.
    PixelBox m_drawn_box;
    uint64_t m_frames_drawn = 0;
    // The parts of this frame and of the picture on the screen, when a fingerprint tells it.
    FrameSignature m_now, m_shown;
    bool m_shown_known = false;
};

}  // namespace lacq
