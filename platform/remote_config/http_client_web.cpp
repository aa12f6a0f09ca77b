// The browser's HTTP transport behind the same HttpClient: the page's fetch (emscripten_fetch),
// which answers on the main thread between frames. Nothing here waits: start() hands the
// request to the browser, its answer is kept, and the next perform() delivers it. The browser
// follows redirects itself and speaks only http and https; the time-out is the whole request's.
#include "platform/remote_config/http_client.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <fmt/format.h>

namespace lacq::platform {
namespace {

bool url_allowed(const std::string& url) {
    auto starts = [&](const char* prefix) {
        size_t n = std::strlen(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// The ETag header out of the browser's "name: value\r\n" lines, quotes and all.
std::string etag_of(emscripten_fetch_t* fetch) {
    size_t length = emscripten_fetch_get_response_headers_length(fetch);
    std::string headers(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
    size_t at = 0;
    while (at < headers.size()) {
        size_t end = headers.find('\n', at);
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(at, end - at);
        at = end + 1;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name != "etag") continue;
        size_t b = colon + 1, e = line.size();
        while (b < e && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(line[e - 1]))) --e;
        return line.substr(b, e - b);
    }
    return {};
}

}  // namespace

struct HttpClient::Transfer {
    emscripten_fetch_t* fetch = nullptr;
    std::string if_none_match;
    size_t max_bytes = 0;
    bool finished = false;
    HttpResponse response;
    Done done;

    ~Transfer() {
        // Closing a fetch still under way cancels it; its callbacks never run.
        if (fetch) emscripten_fetch_close(fetch);
    }

    static void on_answer(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        HttpResponse& r = t->response;
        if (fetch->status == 0) {
            r.error = fmt::format("the request failed or timed out ({})",
                                  fetch->statusText[0] ? fetch->statusText : "no answer");
        } else if (fetch->numBytes > t->max_bytes) {
            r.too_large = true;
            r.error = fmt::format("the document is larger than {} bytes", t->max_bytes);
        } else {
            r.received = true;
            r.status = fetch->status;
            r.etag = etag_of(fetch);
            r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        }
        emscripten_fetch_close(fetch);
        t->fetch = nullptr;
        t->finished = true;
    }
};

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() { abort_all(); }

bool HttpClient::set_up() { return true; }

void HttpClient::start(const HttpRequest& request, Done done) {
    auto t = std::make_unique<Transfer>();
    t->done = std::move(done);
    t->max_bytes = request.max_bytes;
    if (!url_allowed(request.url)) {
        t->response.error = "only http and https are spoken";
        t->done(std::move(t->response));
        return;
    }
    t->if_none_match = request.if_none_match;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(0L, request.total_timeout_ms));
    attr.onsuccess = &Transfer::on_answer;
    attr.onerror = &Transfer::on_answer;
    attr.userData = t.get();
    const char* with_etag[] = {"Accept", "application/json", "If-None-Match", t->if_none_match.c_str(), nullptr};
    const char* without[] = {"Accept", "application/json", nullptr};
    attr.requestHeaders = t->if_none_match.empty() ? without : with_etag;
    t->fetch = emscripten_fetch(&attr, request.url.c_str());
    if (!t->fetch) {
        t->response.error = "the browser refused the request";
        t->done(std::move(t->response));
        return;
    }
    m_transfers.push_back(std::move(t));
}

void HttpClient::perform() {
    // Answers are delivered here, never from inside the browser's callback; a `done` may start
    // another transfer.
    for (;;) {
        auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [](auto& p) { return p->finished; });
        if (it == m_transfers.end()) return;
        std::unique_ptr<Transfer> owned = std::move(*it);
        m_transfers.erase(it);
        finish(*owned, 0);
    }
}

void HttpClient::finish(Transfer& transfer, int) {
    Done done = std::move(transfer.done);
    done(std::move(transfer.response));
}

// The page never waits: answers arrive between frames.
void HttpClient::wait(int) {}
void HttpClient::wake() {}

void HttpClient::abort_all() { m_transfers.clear(); }

}  // namespace lacq::platform
