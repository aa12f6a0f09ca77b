#pragma once
// A real HTTP server on loopback for the remote configuration tests, and the helpers that step
// a World until a completion has arrived.
//
//   /config.json     the current document, with an ETag; 304 when If-None-Match matches
//   /error           500
//   /slow            answers after `slow_seconds` (past the client's time-out)
//   /malformed       a document that does not parse
//   /array, /nested  JSON that is not an object of plain values
//   /big             1 MiB with a Content-Length; /big-chunked the same without one
//   /to-file         a redirect to file:///etc/passwd
//   /to-config       a redirect to /config.json

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace lacq::test {

class TestServer {
public:
    TestServer() {
        m_server.Get("/config.json", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            ++m_config_requests;
            m_if_none_match.push_back(req.get_header_value("If-None-Match"));
            if (m_config_status != 200) {
                res.status = m_config_status;
                return;
            }
            std::string etag = "\"v" + std::to_string(m_version) + "\"";
            res.set_header("ETag", etag);
            if (req.get_header_value("If-None-Match") == etag) {
                res.status = 304;
                return;
            }
            res.set_content(m_document, "application/json");
        });
        m_server.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"error\": true}", "application/json");
        });
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(slow_seconds);
            while (!m_stopping && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("{\"late\": 1}", "application/json");
        });
        m_server.Get("/malformed", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"show_banner_ad\": tru", "application/json");
        });
        m_server.Get("/array", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("[1, 2]", "application/json");
        });
        m_server.Get("/nested", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"ok\": 1, \"inner\": {\"a\": 1}}", "application/json");
        });
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(big_document(), "application/json");
        });
        m_server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                std::string body = big_document();
                for (size_t at = 0; at < body.size(); at += 16384)
                    if (!sink.write(body.data() + at, std::min<size_t>(16384, body.size() - at))) return false;
                sink.done();
                return true;
            });
        });
        m_server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        m_server.Get("/to-config", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/config.json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("the test server cannot listen on loopback");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() does nothing until the accept loop runs, so a server stopped at once would
        // then run for ever: wait for the loop.
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TestServer() {
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }

    std::string url(const std::string& path = "/config.json") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // A new document; it gets a new ETag.
    void serve(const std::string& document) {
        std::lock_guard lock(m_mutex);
        m_document = document;
        ++m_version;
        m_config_status = 200;
    }
    // /config.json answers with this status and no document (200 serves the document again).
    void fail_with(int status) {
        std::lock_guard lock(m_mutex);
        m_config_status = status;
    }
    int config_requests() const {
        std::lock_guard lock(m_mutex);
        return m_config_requests;
    }
    std::vector<std::string> if_none_match() const {
        std::lock_guard lock(m_mutex);
        return m_if_none_match;
    }

    double slow_seconds = 3.0;

    static std::string big_document() {
        return "{\"padding\": \"" + std::string(1024 * 1024, 'x') + "\"}";
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::string m_document = "{}";
    int m_version = 1;
    int m_config_status = 200;
    int m_config_requests = 0;
    std::vector<std::string> m_if_none_match;
};

// Steps the world (virtual clock, so game time is irrelevant here) until `done` holds or
// `seconds` of real time have passed; transfers run on real sockets meanwhile.
inline bool step_until(World& world, const std::function<bool()>& done, double seconds = 10.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        world.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Steps the world for `seconds` of real time.
inline void step_for(World& world, double seconds) {
    step_until(world, [] { return false; }, seconds);
}

// The log lines written from the moment it is made; stderr is muted meanwhile, since the
// cases provoke errors on purpose.
class LogCapture {
public:
    LogCapture() : m_first(Log::line_count()) { Log::set_stderr_enabled(false); }
    ~LogCapture() { Log::set_stderr_enabled(true); }
    std::vector<std::string> lines() const { return Log::lines_since(m_first); }
    int count_containing(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    int count_exact(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines())
            if (line == text) ++n;
        return n;
    }
    std::string all() const {
        std::string s;
        for (const std::string& line : lines()) s += line + "\n";
        return s;
    }

private:
    size_t m_first;
};

}  // namespace lacq::test
