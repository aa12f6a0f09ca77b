// The transport loads libcurl with its first transfer: a game that has not fetched anything has
// none of it in the process, and the first fetch still gets its answer.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/remote_config/http_client.h"
#include "tests/remote_config/test_server.h"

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

}  // namespace
}  // namespace lacq::platform
