#pragma once
// libcurl, loaded when the first transfer starts instead of with the game. With it come some
// two dozen libraries (TLS, Kerberos, LDAP, SSH, IDN, ...) that every start-up would otherwise
// load and link before its first frame, and that would sit in front of every later symbol
// lookup (the GL driver's among them); a game that has not fetched anything yet pays nothing.
//
// The library is opened once for the process and never closed (transfers may outlive any one
// client, and libcurl's global state stays set up).

#include <curl/curl.h>

#include <string>

namespace lacq::platform {

struct CurlLibrary {
    // libcurl ready to use (opened, its symbols found, curl_global_init done), or null with
    // `error` saying why. Any thread; the first call does the work.
    static const CurlLibrary* get(std::string* error);

    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
};

}  // namespace lacq::platform
