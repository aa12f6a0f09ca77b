// The browser's main: the page calls main() once its files are in place (the assets packed at
// /assets, the data folder read back from IndexedDB at /save: web/shell.html), then calls one
// frame at a time (emscripten_set_main_loop); nothing here loops or waits.
//
// A page opened with ?drive is played by a script instead: Module.lacqDrive(line) takes one
// command line of the automation driver and returns its answer, and frames run only as the
// commands ask for them, on the virtual clock, exactly as `lacqueria --headless --drive` does.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/host.h"
#include "engine/automation/driver.h"
#include "engine/automation/probe.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "game/scenes/scenes.h"
#include "game/scenes/types.h"

namespace {

using namespace lacq;

struct Page {
    std::unique_ptr<app::Host> host;
    std::unique_ptr<automation::Driver> driver;
    std::string answer;
    bool first_frame_told = false;
};

Page& page() {
    static Page p;
    return p;
}

void tell_first_frame() {
    if (page().first_frame_told) return;
    page().first_frame_told = true;
    // The page's own figure: from navigation start to the first frame drawn.
    EM_ASM({
        Module.lacqFirstFrameMs = performance.now();
        if (Module.onLacqFirstFrame) Module.onLacqFirstFrame(Module.lacqFirstFrameMs);
    });
}

void frame() {
    World& world = page().host->world();
    world.step();
    tell_first_frame();
    if (world.application().quit_requested()) {
        world.prefs().save();
        emscripten_cancel_main_loop();
        EM_ASM({ if (Module.onLacqQuit) Module.onLacqQuit(); });
    }
}

}  // namespace

// One command line in, its answer out (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* lacq_drive(const char* line) {
    Page& p = page();
    if (!p.driver) return R"({"ok":false,"error":"the page was not opened with ?drive"})";
    p.answer = p.driver->handle(line ? line : "");
    tell_first_frame();
    return p.answer.c_str();
}

// Saves what changed now (the page is being left).
extern "C" EMSCRIPTEN_KEEPALIVE void lacq_save() {
    if (page().host) page().host->world().prefs().save();
}

int main(int argc, char** argv) {
    app::ParseResult parsed = app::parse_command_line(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "lacqueria: %s\n", parsed.error.c_str());
        return 2;
    }
    const app::Options& options = *parsed.options;
    game::register_types();
    automation::register_probes();

    app::HostOptions host_options;
    host_options.headless = false;
    host_options.virtual_clock = options.drive;
    double css_width = 0, css_height = 0;
    emscripten_get_element_css_size("#canvas", &css_width, &css_height);
    host_options.width = css_width > 0 ? static_cast<int>(css_width) : options.width;
    host_options.height = css_height > 0 ? static_cast<int>(css_height) : options.height;
    host_options.data_dir = "/save";
    host_options.platform = options.platform;
    host_options.settings_file = options.settings;
    Log::open_file("/save/log.txt");
    app::Host::Created created = app::Host::create(host_options);
    if (!created) {
        std::fprintf(stderr, "lacqueria: %s\n", created.error.c_str());
        return created.exit_status;
    }
    Page& p = page();
    p.host = std::move(created.host);
    World& world = p.host->world();
    log_info("Lacqueria starting in the browser: {}", p.host->display().gl_version());
    game::register_scenes(world);
    if (!world.has_scene(options.scene)) {
        std::fprintf(stderr, "lacqueria: there is no scene with build index %d\n", options.scene);
        return 2;
    }
    world.load_scene_now(options.scene);
    // Leaving the page is the last the game hears: what changed is saved on the way out.
    EM_ASM({
        window.addEventListener('pagehide', function() { _lacq_save(); });
        document.addEventListener('visibilitychange', function() { if (document.hidden) _lacq_save(); });
    });

    if (options.drive) {
        p.driver = std::make_unique<automation::Driver>(world, p.host->input(), p.host->ui_events(), p.host->render());
        EM_ASM({
            Module.lacqDrive = Module.cwrap('lacq_drive', 'string', ['string']);
            if (Module.onLacqReady) Module.onLacqReady();
        });
        return 0;
    }
    EM_ASM({ if (Module.onLacqReady) Module.onLacqReady(); });
    // The browser calls each frame at its own rate (requestAnimationFrame); main returns and
    // the page lives on.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
