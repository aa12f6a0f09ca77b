#pragma once
// The game's host for the fuzz targets that need a live world: headless at 90x160, real GL on
// the offscreen driver, every component type registered, the data folder in the scratch folder
// and analytics off (so the crash reporter stays off and libFuzzer keeps the fatal signals).

#include <cstdlib>
#include <memory>

#include "app/host.h"
#include "game/scenes/types.h"
#include "tests/fuzz/fuzz_support.h"

namespace lacq::fuzz {

inline std::unique_ptr<app::Host> open_host() {
    quiet_environment();
    game::register_types();
    app::HostOptions options;
    options.width = 90;
    options.height = 160;
    options.data_dir = scratch_dir() + "/data";
    options.settings_file = scratch_dir() + "/settings.json";
    write_scratch("settings.json", R"({"analytics": {"enabled": false}})");
    app::Host::Created created = app::Host::create(options);
    if (!created) std::abort();
    return std::move(created.host);
}

}  // namespace lacq::fuzz
