#include "platform/remote_config/curl_library.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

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
    // Local: its symbols stay out of the process's global scope.
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.error = std::string("cannot load ") + kLibrary + ": " + (why ? why : "unknown error");
        return out;
    }
    CurlLibrary& c = out.library;
    auto find = [&](auto& pointer, const char* name) {
        if (!out.error.empty()) return;
        void* symbol = dlsym(handle, name);
        if (!symbol) {
            out.error = std::string(kLibrary) + " has no " + name;
            return;
        }
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(symbol);
    };
    decltype(&curl_global_init) global_init = nullptr;
    find(global_init, "curl_global_init");
    find(c.easy_init, "curl_easy_init");
    find(c.easy_cleanup, "curl_easy_cleanup");
    find(c.easy_setopt, "curl_easy_setopt");
    find(c.easy_getinfo, "curl_easy_getinfo");
    find(c.easy_strerror, "curl_easy_strerror");
    find(c.slist_append, "curl_slist_append");
    find(c.slist_free_all, "curl_slist_free_all");
    find(c.multi_init, "curl_multi_init");
    find(c.multi_cleanup, "curl_multi_cleanup");
    find(c.multi_add_handle, "curl_multi_add_handle");
    find(c.multi_remove_handle, "curl_multi_remove_handle");
    find(c.multi_perform, "curl_multi_perform");
    find(c.multi_info_read, "curl_multi_info_read");
    find(c.multi_poll, "curl_multi_poll");
    find(c.multi_wakeup, "curl_multi_wakeup");
    if (!out.error.empty()) return out;  // the handle stays open: nothing else may use it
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
