#pragma once
// How the benchmarks open the game's host. One that cannot be opened ends the benchmark with
// exit status 1 and the reason on standard error, after the benchmark's name.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/host.h"
#include "engine/render/render_system.h"

namespace lacq::bench {

inline std::unique_ptr<app::Host> open_host(const char* bench, const app::HostOptions& options) {
    app::Host::Created created = app::Host::create(options);
    if (!created) {
        std::fprintf(stderr, "%s: %s\n", bench, created.error.c_str());
        std::exit(1);
    }
    return std::move(created.host);
}

// A host for timing what is drawn: every frame goes to the screen, as a window whose picture
// changes every frame draws it.
inline std::unique_ptr<app::Host> open_drawing_host(const char* bench, const app::HostOptions& options) {
    std::unique_ptr<app::Host> host = open_host(bench, options);
    host->render().set_screen_frames(ScreenFrames::Always);
    return host;
}

// The same, offscreen at `width` x `height`.
inline std::unique_ptr<app::Host> open_drawing_host(const char* bench, int width, int height) {
    app::HostOptions options;
    options.width = width;
    options.height = height;
    return open_drawing_host(bench, options);
}

}  // namespace lacq::bench
