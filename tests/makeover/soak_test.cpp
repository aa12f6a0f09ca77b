// Makeovers back to back in one process of the built game, played through the driver as the
// demo plays them (the script comes from tools/demo/makeover_demo.py --soak): after the
// tutorial, each makeover from the menu's play through choices, three fingers rubbed and
// finished, the capture, the gallery, next and the unlock panel's OK back to the menu, with a
// replay or a trip home and back on the way. The process must stay healthy: every answer ok,
// the play counter one up a makeover, and its resident memory level from one makeover to the
// next. Five makeovers by default, in a 270x480 window so that they fit two cores in under a
// minute; LACQ_SOAK_MAKEOVERS=N plays N (run build/tests/test_makeover by hand for large N).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

using nlohmann::json;

constexpr const char* kSize = "270x480";
// What the allocator and the caches may still settle by between the second makeover and the
// last; a makeover's textures alone are several MiB, so a leak of one a makeover shows.
constexpr long kSettleKib = 4 * 1024;

int makeovers_to_play() {
    const char* n = std::getenv("LACQ_SOAK_MAKEOVERS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 5;
}

TEST(MakeoverSoak, MakeoversBackToBackKeepTheProcessHealthyAndItsMemoryLevel) {
    const int makeovers = makeovers_to_play();
    test::TempDir data;
    const std::string script = data.file("soak.jsonl"), settings = data.file("settings.json");
    test::ProcessResult written = test::run_process({LACQ_PYTHON, LACQ_DEMO_GENERATOR, "--soak",
                                                     std::to_string(makeovers), "--size", kSize, "--out", script});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    test::write_text(settings, json{{"gallery", {{"pictures_dir", data.file("pictures")}}}}.dump());

    test::GameSession game({"--headless", "--drive", "--size", kSize, "--data-dir", data.file("game"), "--settings",
                            settings});
    std::vector<long> resident;  // after each makeover, at the menu
    int counted = -1;            // the first saved state is read before the first capture
    for (const std::string& command : test::split_lines(test::read_text(script))) {
        std::string answer = game.ask(command);
        ASSERT_FALSE(answer.empty()) << "the game stopped answering at " << command;
        json a = json::parse(answer, nullptr, false);
        ASSERT_TRUE(!a.is_discarded() && a.value("ok", false)) << command << " answered " << answer;
        if (json::parse(command)["cmd"] != "prefs") continue;
        ++counted;
        const json& prefs = a["prefs"];
        int played = prefs.contains("playingvalue") ? prefs["playingvalue"]["value"].get<int>() : 0;
        ASSERT_EQ(played, std::min(counted, 71)) << "after makeover " << counted;
        if (counted > 0) resident.push_back(game.resident_kib());
    }
    test::ProcessResult end = game.finish();
    ASSERT_EQ(end.exit_code, 0) << end.err;
    ASSERT_EQ(counted, makeovers);

    // The first makeover fills the caches; from the second on the memory stays where it is.
    std::string figures;
    for (long kib : resident) figures += std::to_string(kib / 1024) + " MiB ";
    RecordProperty("resident_mib_after_each_makeover", figures);
    ASSERT_GE(resident.size(), 3u) << "too few makeovers to tell";
    long settled = resident[1], last = resident.back();
    EXPECT_LE(last - settled, kSettleKib) << "resident memory after each makeover: " << figures;
}

}  // namespace
}  // namespace lacq
