#pragma once
// Loads the game's pictures and hands out sprites of them. A name is a path under the sprites
// folder without its extension ("bg/bg3", "ui/lock"); an .svg or a .png file of that name is
// loaded. A missing or broken picture gives the checker placeholder and one log line naming
// it, once.
//
// Scale. An SVG can be rasterised at any scale: get(name) gives it at its own size, get(name,
// s) at s times that. The scene loader asks for screen_scale(), the scale the overlay canvases
// draw the 1080x1920 layout at on this screen, so a 540x960 window holds a quarter of the
// texels. Scales are rounded up to the next eighth, so windows of nearly the same size share
// their pictures. Whatever the scale, a sprite's world size is the picture's own size at 100
// pixels a unit: `rect` is the whole texture and `pixels_per_unit` is 100 x the scale. A PNG
// comes at its own size whatever the scale.
//
// Threads. warm(names, scale) queues pictures for the worker threads, which read and decode
// them (files and pixels only, never GL), at once or from the next frame on (When); each
// decoded picture is uploaded on the main thread,
// by the next frame's main-thread queue (attach_main_thread) or by the get() that needs it,
// whichever comes first. A get() of a picture still queued decodes it at once, one being
// decoded is waited for (ten seconds at most, then decoded here). The queue, its threads and
// those waits are the decoding pool's (decoding_pool.h, over engine/core/workers.h). With no workers (a platform without threads, or none would start)
// the same calls work: the main-thread queue decodes a few warmed pictures each frame, and
// get() decodes what it needs.
//
// Later. get_later(name) hands out a picture's sprite before its pixels: a pending texture of
// the right size (see texture.h), filled once the threads have decoded it after a whole frame
// (When::Later), or on the spot by whatever binds it first. The scene loader takes hidden
// objects' pictures so.
//
// Cache. Textures stay cached, by name and scale, for the library's life (across scene loads),
// until clear(). A change of screen scale lets go of the other scales' textures nobody holds.
//
// Every call except those marked otherwise is for the main thread, the one with the GL context.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/workers.h"
#include "engine/render/sprite.h"

namespace lacq {

class MainThreadQueue;

class SpriteLibrary {
public:
    struct Options {
        // Decoding threads; -1: one per processor this process may run on (at most 8); 0: none.
        int workers = -1;
        // The layout the screen scale is measured against.
        Vec2 reference_resolution{1080, 1920};
        // How long a get() waits for a worker decoding its picture before decoding it itself.
        std::chrono::milliseconds longest_wait = Workers::kMainThreadWait;
    };
    explicit SpriteLibrary(std::string sprites_folder);
    SpriteLibrary(std::string sprites_folder, Options options);
    ~SpriteLibrary();
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;

    // The whole picture as a sprite, pivot at its centre, rasterised at `scale` x its own size.
    Sprite get(const std::string& name, float scale = 1.0f);
    std::shared_ptr<Texture> texture(const std::string& name, float scale = 1.0f);
    // The drawing a texture of this library was rasterised from, at another scale (cached as
    // get() caches); null when the texture is not one of this library's drawings (a PNG, a
    // picture made in code), whose texels are all there is.
    std::shared_ptr<Texture> same_picture(const Texture& texture, float scale);
    // At the screen's scale.
    Sprite get_for_screen(const std::string& name) { return get(name, screen_scale()); }
    // The same picture for later (an object not shown yet): its sprite now, with a texture of
    // the right size whose pixels come when the threads have decoded them (When::Later), or
    // at its first use if that comes sooner. Only a drawing that gives its
    // size qualifies; anything else is decoded at once, as get() does.
    Sprite get_later(const std::string& name, float scale);
    Sprite get_for_screen_later(const std::string& name) { return get_later(name, screen_scale()); }

    // When warmed pictures go to the threads: at once (a scene about to take them), or later,
    // once a whole frame has been on the screen since they were asked for, so that they take
    // no time from the frame on its way (the one being drawn, or the first of the scene being
    // built): the main-thread queue hands them over at the start of the second frame after.
    // Without a queue attached they go at once. A get() of a held picture decodes it on the
    // spot; wait_idle() lets them go first.
    enum class When { Now, Later };
    // Queues the pictures for decoding at `scale`; those cached or already queued are skipped.
    void warm(const std::vector<std::string>& names, float scale, When when = When::Now);
    void warm_for_screen(const std::vector<std::string>& names, When when = When::Now) {
        warm(names, screen_scale(), when);
    }

    // The drawable size of the screen; the screen scale follows from it.
    void set_screen_size(int width, int height);
    // The overlay canvases' scale for that screen (min of the two ratios to the reference),
    // rounded up to the next eighth.
    float screen_scale() const;
    // The scale a request for `scale` is rasterised at: rounded up to the next eighth, within
    // 1/8 and 4.
    static float quantise(float scale);

    // Decoded pictures are uploaded from this queue (the world's): one task a frame at most,
    // for about 4 ms of uploads, so a warm-up behind a running scene keeps its frames short.
    // Detach (null) before the queue goes; a new queue gets the pictures decoded meanwhile.
    void attach_main_thread(MainThreadQueue* queue);
    // Uploads every picture decoded so far; returns how many.
    size_t upload_ready();
    // Pictures queued or being decoded (any thread).
    size_t in_flight() const;
    // Blocks until nothing is queued or being decoded (tests, benchmarks). With no workers it
    // decodes the queue itself.
    void wait_idle();

    // Decoded and uploaded (a picture for later still waiting for its pixels is not).
    bool is_cached(const std::string& name, float scale = 1.0f) const;
    size_t cached_count() const;
    int workers() const;
    const std::string& folder() const;
    // These pictures (the first scene's) are kept decoded in `folder` (picture_cache.h), so a
    // later launch reads them instead of rasterising them again. Main thread, once, before
    // they are asked for; an empty folder keeps nothing.
    void keep_on_disk(const std::string& folder, const std::vector<std::string>& names);
    // Releases every texture (before the GL context goes) and drops the queued pictures.
    void clear();
    // The game is ending: the threads take no more pictures and end once the one in hand is
    // decoded, while the rest of the ending goes on. A picture still wanted is decoded where
    // it is asked for, as without threads.
    void stop_decoding();

    // Watchers for tests and profiling: `decoded` runs on the thread that decoded the picture,
    // `uploaded` on the thread that uploads it, each with the picture's name.
    struct Observer {
        std::function<void(const std::string& name)> decoded;
        std::function<void(const std::string& name)> uploaded;
    };
    // Set while no picture is in flight.
    void set_observer(Observer observer);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace lacq
