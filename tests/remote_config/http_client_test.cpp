// The transport loads libcurl with its first transfer: a game that has not fetched anything has
// none of it in the process, and the first fetch still gets its answer. Without a libcurl that
// loads, the transport says so once and every fetch fails.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "platform/remote_config/http_client.h"
#include "tests/remote_config/test_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq::platform {
namespace {

bool libcurl_in_process() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libcurl") != std::string::npos) return true;
    return false;
}

// Taken as the program starts, before any test has fetched: what the program links.
const bool kLinkedIn = libcurl_in_process();

TEST(HttpClientTest, LibcurlComesWithTheFirstTransferAndNotBefore) {
    ASSERT_FALSE(kLinkedIn) << "libcurl is linked into the program";
    if (libcurl_in_process()) GTEST_SKIP() << "an earlier test of this process fetched";
    test::TestServer server;
    HttpClient client;
    client.wake();
    auto before = std::chrono::steady_clock::now();
    client.wait(2000);  // woken already: returns at once
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    client.perform();
    EXPECT_FALSE(libcurl_in_process()) << "loaded before anything was fetched";

    HttpResponse got;
    bool done = false;
    HttpRequest request;
    request.url = server.url();
    client.start(request, [&](HttpResponse r) {
        got = std::move(r);
        done = true;
    });
    EXPECT_TRUE(libcurl_in_process());
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !done && std::chrono::steady_clock::now() < until;) {
        client.perform();
        client.wait(50);
    }
    ASSERT_TRUE(done);
    EXPECT_TRUE(got.received) << got.error;
    EXPECT_EQ(got.status, 200);
    EXPECT_FALSE(got.body.empty());
}

TEST(HttpClientTest, WithoutLibcurlOneLineSaysSoAndEveryFetchFails) {
    if (!test::in_fresh_process()) {
        // The loader looks in LD_LIBRARY_PATH first, and finds there a "libcurl" that is no
        // library at all, as on a system where it is missing or broken.
        test::TempDir dir;
        std::ofstream(dir.file("libcurl.so.4"));
        test::ProcessResult run = test::run_this_test_again({"LD_LIBRARY_PATH=" + dir.path().string()});
        EXPECT_TRUE(test::passed(run)) << run.out << run.err;
        return;
    }
    Log::set_stderr_enabled(false);
    size_t first_line = Log::line_count();
    HttpClient client;
    std::vector<HttpResponse> answers;
    HttpRequest request;
    request.url = "http://127.0.0.1:9/config.json";
    for (int i = 0; i < 3; ++i) client.start(request, [&](HttpResponse r) { answers.push_back(std::move(r)); });
    client.perform();
    Log::set_stderr_enabled(true);
    ASSERT_EQ(answers.size(), 3u) << "each fetch is answered at once";
    for (const HttpResponse& r : answers) {
        EXPECT_FALSE(r.received);
        EXPECT_NE(r.error.find("libcurl could not be set up"), std::string::npos) << r.error;
    }
    EXPECT_EQ(client.active(), 0u);
    std::vector<std::string> lines = Log::lines_since(first_line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("libcurl could not be set up"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("every fetch will fail"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace lacq::platform
