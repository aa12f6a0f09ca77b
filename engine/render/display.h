#pragma once
// The window and its OpenGL ES 3.0 context, owned together.
//
// Windowed by default (540 × 960, resizable, vsync). Headless runs use SDL's "offscreen" video
// driver: the same real GL (Mesa llvmpipe) with no display. The Display owns, in this order of
// destruction: the GraphicsDevice (every engine GL object), the context, the window and the
// video subsystem. Game textures and materials must be released before it.

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/picture.h"
#include "engine/render/graphics_device.h"
#include "engine/render/part_present.h"

struct SDL_Window;

namespace lacq {

struct DisplayOptions {
    std::string title = "Lacqueria";
    int width = 540;
    int height = 960;
    // Forces SDL's offscreen video driver (set before video starts).
    bool headless = false;
    bool resizable = true;
    // Vsync is only used for a real window; headless frames run as fast as they can.
    bool vsync = true;
    // A depth buffer on the screen; 2D drawing needs none.
    bool depth = false;
    // The proportions of the picture the game draws, centred and scaled to fit whatever the
    // window's shape (engine/core/picture.h); a side of zero: the picture is the whole window.
    Vec2 picture_shape{};
    // The bars beside the picture.
    Color letterbox_color{0, 0, 0, 1};
};

class Display {
public:
    struct Created;
    // The display, or why it could not be made (one line for the user).
    [[nodiscard]] static Created create(const DisplayOptions& options);
    // An offscreen display of that size, as tests and benchmarks use.
    [[nodiscard]] static Created create_headless(int width, int height);

    struct Key;  // only create() makes displays
    explicit Display(const Key&) {}
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    SDL_Window* window() const { return m_window.get(); }
    bool headless() const { return m_headless; }
    // "OpenGL ES 3.2 Mesa ..." as the driver reports it.
    const std::string& gl_version() const { return m_gl_version; }

    // Drawable size in pixels as of the last refresh_size().
    int drawable_width() const { return m_width; }
    int drawable_height() const { return m_height; }
    // The picture in the drawable as of the last refresh_size().
    const PictureFrame& picture() const { return m_picture; }
    Color letterbox_color() const { return m_letterbox; }
    // Re-reads the drawable size (after a resize event), fits the picture into it and tells the
    // target stack.
    void refresh_size();
    // Asks for a window of that size, as a player dragging its edge would, and refreshes.
    void resize(int width, int height);

    // Shows the frame; the back buffer is undefined afterwards. Headless, it returns once
    // every command before it has been carried out, so nothing stays queued behind it.
    void present();
    // A window whose system can show part of the back buffer (engine/render/part_present.h).
    bool can_show_part() const { return m_part && m_part->available(); }
    // Shows only `box` of the back buffer (window pixels, GL's origin at the bottom left) and
    // keeps the back buffer as it is, so that afterwards it holds what the window shows.
    void show_part(PixelBox box);
    // The back buffer holds the window's picture: since the last present(), only show_part().
    bool back_buffer_shown() const { return m_back_buffer_shown; }
    // A frame that is not presented: headless, waits for the commands given so far as
    // present() does, so nothing stays queued; a window sends them on.
    void finish_unpresented();
    // The window lost its picture (uncovered, shown again, resized): the next frame is drawn
    // whether or not it changed. present() clears it.
    void invalidate() { m_picture_lost = true; }
    bool picture_lost() const { return m_picture_lost; }
    // Keeps the screen from sleeping while true.
    void set_keep_awake(bool keep);

    GraphicsDevice& device() { return *m_device; }

private:
    struct VideoSubsystem {
        VideoSubsystem() = default;
        VideoSubsystem(const VideoSubsystem&) = delete;
        VideoSubsystem& operator=(const VideoSubsystem&) = delete;
        ~VideoSubsystem();
        bool started = false;
    };
    struct WindowDeleter {
        void operator()(SDL_Window* w) const;
    };
    struct ContextDeleter {
        void operator()(void* c) const;
    };

    VideoSubsystem m_video;
    std::unique_ptr<SDL_Window, WindowDeleter> m_window;
    std::unique_ptr<void, ContextDeleter> m_context;
    std::unique_ptr<GraphicsDevice> m_device;
    std::unique_ptr<PartPresenter> m_part;
    bool m_back_buffer_shown = false;
    bool m_headless = false;
    bool m_picture_lost = true;
    int m_width = 0;
    int m_height = 0;
    Vec2 m_picture_shape{};
    PictureFrame m_picture;
    Color m_letterbox{0, 0, 0, 1};
    std::string m_gl_version;
};

struct Display::Key {
private:
    friend class Display;
    Key() = default;
};

struct Display::Created {
    std::unique_ptr<Display> display;
    std::string error;
    explicit operator bool() const { return display != nullptr; }
};

}  // namespace lacq
