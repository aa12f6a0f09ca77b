#pragma once
// The remote configuration's HTTP transport: GET requests on one libcurl multi handle. Nothing
// here blocks except wait(): perform() runs every transfer as far as it can go and returns, so
// the same client serves a worker thread (perform, then wait) and a main thread that calls
// perform() once a frame. Only http and https are spoken, for the first URL and for every
// redirect; https certificates and host names are verified.
//
// One thread at a time uses the client (the thread that pumps it); wake() may be called from
// any thread.
//
// libcurl is loaded by the first start() (curl_library.h), so a client that has not fetched
// anything costs the process nothing; until then wait() sleeps on its own, waking for wake().

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lacq::platform {

struct CurlLibrary;

struct HttpRequest {
    std::string url;
    std::string if_none_match;  // the ETag of the copy we hold; empty: none
    long connect_timeout_ms = 5000;
    long total_timeout_ms = 15000;
    size_t max_bytes = 256 * 1024;
    std::string ca_file;  // PEM file of the authorities to trust for https; empty: the system's
};

struct HttpResponse {
    bool received = false;  // a complete response arrived (any status)
    bool too_large = false;
    std::string error;      // why no response arrived
    long status = 0;
    std::string etag;       // of the final response, quotes and all
    std::string body;
};

class HttpClient {
public:
    using Done = std::function<void(HttpResponse)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request; `done` runs inside a later perform() (or at once if it cannot start).
    void start(const HttpRequest& request, Done done);
    // Moves every transfer on without waiting; runs the `done` of those that finished.
    void perform();
    // Waits until a socket needs attention, wake() is called or `wait_ms` has passed.
    void wait(int wait_ms);
    void wake();
    size_t active() const { return m_transfers.size(); }
    // Drops every transfer unfinished; their `done` never runs.
    void abort_all();

private:
    struct Transfer;
    void finish(Transfer& transfer, int curl_code);
    // Loads libcurl and makes the multi handle, the first time; false (logged once) if it cannot.
    bool set_up();

    const CurlLibrary* m_curl = nullptr;
    bool m_tried = false;
    std::string m_setup_error;
    // The multi handle (CURLM*, kept out of the header); wake() reads it from any thread.
    std::mutex m_wake_mutex;
    void* m_multi = nullptr;
    std::condition_variable m_woken_cv;  // wait() before libcurl is loaded
    bool m_woken = false;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
};

}  // namespace lacq::platform
