#pragma once
// The remote configuration's HTTP transport: GET requests on one libcurl multi handle. Nothing
// here blocks except wait(): perform() runs every transfer as far as it can go and returns, so
// the same client serves a worker thread (perform, then wait) and a main thread that calls
// perform() once a frame. Only http and https are spoken, for the first URL and for every
// redirect; https certificates and host names are verified.
//
// One thread at a time uses the client (the thread that pumps it); wake() may be called from
// any thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lacq::platform {

struct HttpRequest {
    std::string url;
    std::string if_none_match;  // the ETag of the copy we hold; empty: none
    long connect_timeout_ms = 5000;
    long total_timeout_ms = 15000;
    size_t max_bytes = 256 * 1024;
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

    // False if libcurl could not be set up; every request then fails at once.
    bool ok() const { return m_multi != nullptr; }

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

    void* m_multi = nullptr;  // CURLM*, kept out of the header
    std::vector<std::unique_ptr<Transfer>> m_transfers;
};

}  // namespace lacq::platform
