// The log in memory: line numbers count every line ever written, while only the latest are kept.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

namespace lacq {
namespace {

// Writes five lines more than the log keeps and checks that the count includes those pushed out,
// while lines_since() falls back to the oldest line still held.
TEST(Log, ALongSessionKeepsItsLatestLinesAndGoesOnCounting) {
    // Other tests in the process may have logged already, so every number below is relative to
    // this one.
    size_t before = Log::line_count();
    Log::set_stderr_enabled(false);
    const size_t written = Log::kKeptLines + 5;
    for (size_t i = 0; i < written; ++i) log_info("line {}", i);
    Log::set_stderr_enabled(true);
    EXPECT_EQ(Log::line_count(), before + written);

    size_t next = 0;
    std::vector<std::string> kept = Log::lines_since(before, &next);
    EXPECT_EQ(next, before + written);
    ASSERT_EQ(kept.size(), Log::kKeptLines) << "asked from a line that has gone: from the oldest kept";
    EXPECT_EQ(kept.front(), "line 5");
    EXPECT_EQ(kept.back(), "line " + std::to_string(written - 1));

    std::vector<std::string> last = Log::lines_since(next - 2);
    EXPECT_EQ(last, (std::vector<std::string>{"line " + std::to_string(written - 2), "line " + std::to_string(written - 1)}));
    EXPECT_TRUE(Log::lines_since(next).empty());
}

}  // namespace
}  // namespace lacq
