// Makeovers back to back in one process of the built game, played through the driver as the
// demo plays them (the script comes from tools/demo/makeover_demo.py --soak): the tutorial and
// a first makeover, then each further one from the menu's play, with a replay or a trip home
// and back first: choices, three fingers rubbed and finished, the capture, the gallery, next
// and the unlock panel's OK back to the menu. The process must stay healthy: every answer ok,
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
// How far the resident memory may move from the second makeover to the last, in per cent of
// the second's: the allocator's arenas and the GL driver's pools settle by a few MiB over the
// first dozen makeovers and then stay level (bench_makeover measures 200 against the same
// goal); what the scenes load is tens of MiB, so leaking it shows within a few makeovers.
constexpr long kLevelPercent = 5;

int makeovers_to_play() {
    const char* n = std::getenv("LACQ_SOAK_MAKEOVERS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 5;
}

// Under AddressSanitizer freed memory is held back from reuse (its quarantine, 256 MiB by
// default) and fills over the first makeovers, which would read as growth. The game this test
// starts gets a small one, so its resident level still tells a leak.
void keep_the_sanitizers_quarantine_small() {
#if defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string with = options && *options ? std::string(options) + ":" : std::string();
    setenv("ASAN_OPTIONS", (with + "quarantine_size_mb=8").c_str(), 1);
#endif
}

TEST(MakeoverSoak, MakeoversBackToBackKeepTheProcessHealthyAndItsMemoryLevel) {
    keep_the_sanitizers_quarantine_small();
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
    EXPECT_LE(last - settled, settled * kLevelPercent / 100) << "resident memory after each makeover: " << figures;
}

}  // namespace
}  // namespace lacq
