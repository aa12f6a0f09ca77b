// Driver command lines, one a line, answered by the automation driver of a live game (scenes
// registered, the splash loaded) with a small budget of frames per input. Checked after every
// line: nothing was written beside the data folder, no file the game keeps became a picture,
// and a scene load that succeeded loaded the scene asked for.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/host.h"
#include "engine/automation/driver.h"
#include "engine/core/json_text.h"
#include "engine/core/world.h"
#include "game/scenes/scenes.h"
#include "game/scenes/types.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

// A screenshot to an absolute path would write wherever the fuzzer points it; those lines are
// left out (relative ones stay: the driver must keep them inside the data folder).
bool writes_outside(const std::string& line) {
    std::string fault;
    std::optional<nlohmann::json> parsed = lacq::parse_json_text(line, &fault);
    if (!parsed || !parsed->is_object()) return false;
    const nlohmann::json& j = *parsed;
    auto path = j.find("path");
    return path != j.end() && path->is_string() && !path->get<std::string>().empty() &&
           path->get<std::string>()[0] == '/' && j.value("cmd", nlohmann::json()).is_string() &&
           j["cmd"] == "screenshot";
}

// The scratch folder holds the data folder and the settings and nothing else; a file the game
// keeps there is never a PNG.
void check_files(const std::string& data_dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(lacq::fuzz::scratch_dir(), ec))
        if (entry.path().filename() != "data" && entry.path().filename() != "settings.json") {
            std::fprintf(stderr, "fuzz_driver: '%s' was written outside the data folder\n", entry.path().c_str());
            std::abort();
        }
    for (const char* kept : {"prefs.db", "consent.json", "remote_config.json", "abc.png", "log.txt"}) {
        std::ifstream in(data_dir + "/" + kept, std::ios::binary);
        char head[4] = {};
        if (in.read(head, 4) && std::memcmp(head, "\x89PNG", 4) == 0 && std::strcmp(kept, "abc.png") != 0) {
            std::fprintf(stderr, "fuzz_driver: a screenshot replaced '%s'\n", kept);
            std::abort();
        }
    }
}

// A load answered ok loaded the scene it named.
void check_answer(const std::string& line, const std::string& answer) {
    std::string fault;
    nlohmann::json command = lacq::parse_json_text(line, &fault).value_or(nlohmann::json());
    nlohmann::json reply = lacq::parse_json_text(answer, &fault).value_or(nlohmann::json());
    if (!command.is_object() || !reply.is_object() || command.value("cmd", nlohmann::json()) != "load") return;
    if (reply.value("ok", false) && command.contains("scene") && reply.value("index", nlohmann::json()) != command["scene"]) {
        std::fprintf(stderr, "fuzz_driver: '%s' answered '%s'\n", line.c_str(), answer.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lacq;
    static std::unique_ptr<app::Host> host = [] {
        std::unique_ptr<app::Host> h = fuzz::open_host();
        game::register_scenes(h->world());
        h->world().load_scene_now(0);
        return h;
    }();
    World& world = host->world();
    automation::Driver driver(world, host->input(), host->ui_events(), host->render());
    int budget = 4;
    driver.set_frame_runner([&] {
        if (budget-- <= 0) return false;
        world.step();
        return true;
    });
    std::string_view text = fuzz::as_text(data, size);
    for (int lines = 0; !text.empty() && lines < 16 && !driver.quit_requested(); ++lines) {
        size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (writes_outside(line)) continue;
        std::string answer = driver.handle(line);
        check_answer(line, answer);
        check_files(world.application().persistent_data_path());
    }
    world.application().set_paused(false);
    return 0;
}
