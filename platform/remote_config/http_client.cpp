/*
 * Runs GET requests on a libcurl multi handle that the first start() creates. start() builds a
 * Transfer, which owns the easy handle, the header list and the growing response, and attaches it
 * to the multi handle. perform() drives the attached transfers and passes each finished one to
 * finish(), which detaches it, frees it and then runs its callback. wait() and wake() have two
 * forms, a condition variable before the multi handle exists and libcurl's own poll and wake-up
 * afterwards, and m_wake_mutex guards the change from one to the other.
 */
#include "platform/remote_config/http_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "platform/remote_config/curl_library.h"
#include "platform/remote_config/state_file.h"

namespace lacq::platform {
namespace {

CURLM* multi_of(void* p) { return static_cast<CURLM*>(p); }

bool starts_with_nocase(const char* data, size_t n, const char* prefix) {
    size_t len = std::char_traits<char>::length(prefix);
    if (n < len) return false;
    for (size_t i = 0; i < len; ++i)
        if (std::tolower(static_cast<unsigned char>(data[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string trimmed(const char* data, size_t n) {
    size_t b = 0, e = n;
    while (b < e && std::isspace(static_cast<unsigned char>(data[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(data[e - 1]))) --e;
    return std::string(data + b, e - b);
}

}  // namespace

struct HttpClient::Transfer {
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpResponse response;
    size_t max_bytes = 0;
    char error_buffer[CURL_ERROR_SIZE] = {};
    Done done;

    // The easy handle goes first because it points at the header list, which libcurl does not
    // copy. By this time the handle must already be detached from the multi handle; finish() and
    // abort_all() see to that.
    ~Transfer() {
        if (easy) curl->easy_cleanup(easy);
        if (headers) curl->slist_free_all(headers);
    }

    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        // Checked before appending, so the body never grows past max_bytes. With a limit of 262144
        // and 260000 bytes held, a chunk of 4000 would make 264000 and is refused whole.
        if (t->response.body.size() + n > t->max_bytes) {
            t->response.too_large = true;
            return 0;  // aborts the transfer with CURLE_WRITE_ERROR
        }
        t->response.body.append(data, n);
        return n;
    }

    static size_t on_header(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        // Each response of a redirect chain starts with its status line; only the last counts.
        if (starts_with_nocase(data, n, "HTTP/")) t->response.etag.clear();
        else if (starts_with_nocase(data, n, "etag:")) {
            // One longer than any server sends would be sent back with every later request
            // and could make each of them too large to be answered; such a copy goes untagged.
            t->response.etag = trimmed(data + 5, n - 5);
            if (t->response.etag.size() > kMaxEtagBytes) t->response.etag.clear();
        }
        return n;
    }
};

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    // Transfers have to be detached and freed before the multi handle they hang on is cleaned up.
    abort_all();
    if (m_multi) m_curl->multi_cleanup(multi_of(m_multi));
}

bool HttpClient::set_up() {
    // Set-up is tried once per client. After a failure each later start() gets the same answer
    // from m_setup_error without another attempt or log line.
    if (m_tried) return m_multi != nullptr;
    m_tried = true;
    m_curl = CurlLibrary::get(&m_setup_error);
    void* multi = m_curl ? m_curl->multi_init() : nullptr;
    if (m_curl && !multi) m_setup_error = "curl_multi_init failed";
    if (!multi) {
        log_error("remote config: libcurl could not be set up ({}); every fetch will fail", m_setup_error);
        return false;
    }
    // wake() may be looking at m_multi from another thread. m_curl was set before this lock, so
    // whoever sees the multi handle under the mutex also sees the library it needs.
    std::lock_guard lock(m_wake_mutex);
    m_multi = multi;
    return true;
}

void HttpClient::start(const HttpRequest& request, Done done) {
    auto t = std::make_unique<Transfer>();
    t->done = std::move(done);
    t->max_bytes = request.max_bytes;
    t->easy = set_up() ? m_curl->easy_init() : nullptr;
    if (!t->easy) {
        t->response.error = "libcurl could not be set up" + (m_setup_error.empty() ? std::string() : " (" + m_setup_error + ")");
        t->done(std::move(t->response));
        return;
    }
    t->curl = m_curl;
    CURL* e = t->easy;
    const CurlLibrary& curl = *m_curl;
    // libcurl copies string options like this one, so the request may go away after start()
    // returns. The header list is not copied and therefore lives in the Transfer.
    curl.easy_setopt(e, CURLOPT_URL, request.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85: the text forms; the bit masks are deprecated there
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl.easy_setopt(e, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) curl.easy_setopt(e, CURLOPT_CAINFO, request.ca_file.c_str());
    curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, request.total_timeout_ms);
    // Worker threads and signals do not mix; the threaded resolver keeps time-outs working.
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Stops a document whose announced length is too large; on_body() counts the bytes for those
    // that announce none.
    curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
    curl.easy_setopt(e, CURLOPT_USERAGENT, "Lacqueria/0.1 remote-config");
    curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    // The callbacks keep this raw address. It stays valid when the unique_ptr moves into
    // m_transfers and when that vector grows, since the Transfer itself does not move.
    curl.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl.easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t->error_buffer);
    curl.easy_setopt(e, CURLOPT_PRIVATE, t.get());
    t->headers = curl.slist_append(t->headers, "Accept: application/json");
    if (!request.if_none_match.empty())
        t->headers = curl.slist_append(t->headers, ("If-None-Match: " + request.if_none_match).c_str());
    curl.easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (m_curl->multi_add_handle(multi_of(m_multi), e) != CURLM_OK) {
        t->response.error = "libcurl refused the transfer";
        t->done(std::move(t->response));
        return;
    }
    m_transfers.push_back(std::move(t));
}

void HttpClient::perform() {
    if (!m_multi || m_transfers.empty()) return;
    int running = 0;
    m_curl->multi_perform(multi_of(m_multi), &running);
    int left = 0;
    while (CURLMsg* msg = m_curl->multi_info_read(multi_of(m_multi), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        m_curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // The result is passed by value because the message does not outlive the
        // multi_remove_handle() call in finish().
        if (t) finish(*t, msg->data.result);
    }
}

void HttpClient::finish(Transfer& transfer, int curl_code) {
    CURLcode code = static_cast<CURLcode>(curl_code);
    m_curl->multi_remove_handle(multi_of(m_multi), transfer.easy);
    HttpResponse& r = transfer.response;
    if (code == CURLE_OK) {
        // Received means the exchange completed, whatever the status: a 404 or 304 also ends here,
        // and the caller judges r.status.
        r.received = true;
        m_curl->easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &r.status);
    } else if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && r.too_large)) {
        r.too_large = true;
        r.error = fmt::format("the document is larger than {} bytes", transfer.max_bytes);
    } else {
        r.error = transfer.error_buffer[0] ? transfer.error_buffer : m_curl->easy_strerror(code);
    }
    // A transfer cut off midway may have left part of a document behind; it must not be taken for
    // a whole one.
    if (!r.received) r.body.clear();

    // Take the transfer out before calling back: the callback may start another one.
    auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [&](auto& p) { return p.get() == &transfer; });
    std::unique_ptr<Transfer> owned = std::move(*it);
    m_transfers.erase(it);
    Done done = std::move(owned->done);
    HttpResponse response = std::move(owned->response);
    // From here on `transfer` and `r` refer to freed memory, so the callback gets the locals moved
    // out above.
    owned.reset();
    done(std::move(response));
}

void HttpClient::wait(int wait_ms) {
    if (!m_multi) {
        // Nothing of libcurl's to wait on yet: a plain sleep that wake() cuts short.
        std::unique_lock lock(m_wake_mutex);
        m_woken_cv.wait_for(lock, std::chrono::milliseconds(std::max(wait_ms, 0)), [&] { return m_woken; });
        // The flag remembers a wake() that came before the wait began, and is used up here so that
        // it cuts one wait short.
        m_woken = false;
        return;
    }
    int fds = 0;
    m_curl->multi_poll(multi_of(m_multi), nullptr, 0, wait_ms, &fds);
}

void HttpClient::wake() {
    std::lock_guard lock(m_wake_mutex);
    if (m_multi) {
        m_curl->multi_wakeup(multi_of(m_multi));
        return;
    }
    m_woken = true;
    m_woken_cv.notify_all();
}

void HttpClient::abort_all() {
    // m_curl and m_multi are valid whenever this loop has work, because a transfer enters the list
    // only after set_up() succeeded.
    for (auto& t : m_transfers) m_curl->multi_remove_handle(multi_of(m_multi), t->easy);
    m_transfers.clear();
}

}  // namespace lacq::platform
