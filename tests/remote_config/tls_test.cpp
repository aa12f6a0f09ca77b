// Fetches over https from a real TLS server on loopback whose certificate comes from a test
// authority of its own (tests/remote_config/tls/: ca.pem signed itself and server.pem for
// 127.0.0.1, both valid for a hundred years). The system trusts no such authority, so a fetch
// is refused until the settings name it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "engine/core/world.h"
#include "platform/remote_config/remote_config.h"
#include "tests/remote_config/test_server.h"

namespace lacq::platform {
namespace {

// Runs a small https server on loopback and fetches one JSON file from it under three different
// authority settings. TlsServer starts serving in its constructor and stops in its destructor, so
// one instance outlives the three fetches. fetch_from builds a separate World and RemoteConfig for
// each call, steps the world until the callbacks have run, and copies the outcome into a TlsFetch.
// The test then compares outcomes that differ only in ca_file.
const std::string kTls = std::string(LACQ_TEST_SOURCE_DIR) + "/remote_config/tls";

class TlsServer {
public:
    TlsServer() : m_server((kTls + "/server.pem").c_str(), (kTls + "/server.key").c_str()) {
        m_server.Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"show_banner_ad": false})", "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("the TLS test server cannot listen on loopback");
        // The port is bound before the thread starts, so url() is already right when the
        // constructor returns. The wait that follows matters to the destructor: stop() acts on a
        // running server, and the join would hang if listening began after it.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsServer() {
        m_server.stop();
        m_thread.join();
    }
    bool valid() const { return m_server.is_valid(); }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/config.json"; }

private:
    httplib::SSLServer m_server;
    int m_port = 0;
    std::thread m_thread;
};

struct TlsFetch {
    // Starts as true, so a fetch whose callback never came is reported as failed rather than as
    // accepted.
    bool faulted = true;
    std::string error;
    std::string banner;
};

TlsFetch fetch_from(const std::string& url, const std::string& ca_file) {
    World world;
    ObjectId owner = world.create("Owner").id();
    RemoteConfigSettings settings;
    settings.url = url;
    settings.connect_timeout_seconds = 5;
    settings.total_timeout_seconds = 5;
    settings.ca_file = ca_file;
    RemoteConfig rc(world, settings);
    std::optional<Task> done;
    rc.fetch_async(std::chrono::seconds(0), owner, [&](const Task& t) { done = t; });
    EXPECT_TRUE(test::step_until(world, [&] { return done.has_value(); })) << "no fetch completion";
    TlsFetch out;
    if (!done) return out;
    out.faulted = done->is_faulted();
    out.error = done->error();
    std::optional<bool> activated;
    // Activation runs after a failed fetch too, so the banner shows whether a refused server's
    // values could still reach the readers.
    rc.activate_async(owner, [&](const Task&, bool a) { activated = a; });
    EXPECT_TRUE(test::step_until(world, [&] { return activated.has_value(); }));
    out.banner = rc.get_string("show_banner_ad");
    return out;
}

TEST(RemoteConfigTls, AServerOfAnUntrustedAuthorityIsRefusedUntilTheSettingsNameIt) {
    TlsServer server;
    ASSERT_TRUE(server.valid()) << "the test certificate did not load";

    TlsFetch refused = fetch_from(server.url(), "");
    EXPECT_TRUE(refused.faulted) << "an authority the system does not trust was accepted";
    EXPECT_EQ(refused.banner, "") << "values from a refused server were kept";

    TlsFetch trusted = fetch_from(server.url(), kTls + "/ca.pem");
    EXPECT_FALSE(trusted.faulted) << trusted.error;
    EXPECT_EQ(trusted.banner, "false");

    // The same server was accepted just before, so this refusal can come only from the authority
    // path.
    TlsFetch missing = fetch_from(server.url(), kTls + "/no-such-authority.pem");
    EXPECT_TRUE(missing.faulted) << "a missing authority file trusted anything";
}

}  // namespace
}  // namespace lacq::platform
