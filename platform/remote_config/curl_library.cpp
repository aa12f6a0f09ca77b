#include "platform/remote_config/curl_library.h"

#include <mutex>

#include "engine/core/shared_library.h"

namespace lacq::platform {
namespace {

// The one name the library goes by on every Linux that ships version 4 of its interface.
constexpr const char* kLibrary = "libcurl.so.4";

struct Loaded {
    CurlLibrary library;
    std::string error;  // empty when it loaded
};

Loaded load() {
    Loaded out;
    SharedLibrary library(kLibrary);
    CurlLibrary& c = out.library;
    decltype(&curl_global_init) global_init = nullptr;
    library.find(global_init, "curl_global_init");
    library.find(c.easy_init, "curl_easy_init");
    library.find(c.easy_cleanup, "curl_easy_cleanup");
    library.find(c.easy_setopt, "curl_easy_setopt");
    library.find(c.easy_getinfo, "curl_easy_getinfo");
    library.find(c.easy_strerror, "curl_easy_strerror");
    library.find(c.slist_append, "curl_slist_append");
    library.find(c.slist_free_all, "curl_slist_free_all");
    library.find(c.multi_init, "curl_multi_init");
    library.find(c.multi_cleanup, "curl_multi_cleanup");
    library.find(c.multi_add_handle, "curl_multi_add_handle");
    library.find(c.multi_remove_handle, "curl_multi_remove_handle");
    library.find(c.multi_perform, "curl_multi_perform");
    library.find(c.multi_info_read, "curl_multi_info_read");
    library.find(c.multi_poll, "curl_multi_poll");
    library.find(c.multi_wakeup, "curl_multi_wakeup");
    out.error = library.error();
    if (!out.error.empty()) return out;
    // Not safe to race with other libcurl calls: done here, once, before any of them.
    if (CURLcode rc = global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
        out.error = std::string("curl_global_init failed: ") + c.easy_strerror(rc);
    return out;
}

}  // namespace

const CurlLibrary* CurlLibrary::get(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.error.empty()) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace lacq::platform
