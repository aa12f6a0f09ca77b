/*
 * Carries the engine's browser requests from C++ into small JavaScript functions, and is compiled
 * only for Emscripten. Copying storage is asynchronous: two flags on Module let one copy run at a
 * time and remember that another was asked for, and the exported lacq_web_resync() lets the
 * finishing callback start it.
 */
#include "engine/core/web.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <vector>

// clang-format off
EM_JS(void, lacq_sync_storage, (), {
    if (Module.lacqSyncing) { Module.lacqSyncAgain = true; return; }
    Module.lacqSyncing = true;
    FS.syncfs(false, function(err) {
        // Cleared before the resync below, which would otherwise find a copy still running and
        // start nothing. Three saves during one copy lead to a single further copy.
        Module.lacqSyncing = false;
        if (err) console.warn('saving to IndexedDB failed: ' + err);
        // Counts finished copies, failed ones included.
        Module.lacqSaves = (Module.lacqSaves || 0) + 1;
        if (Module.lacqSyncAgain) { Module.lacqSyncAgain = false; _lacq_web_resync(); }
    });
});

EM_JS(int, lacq_window_open, (const char* url), {
    var w = window.open(UTF8ToString(url), '_blank', 'noopener');
    return w === null ? 0 : 1;
});

// slice() copies the bytes out of the program's memory, so the caller may free them on return.
EM_JS(void, lacq_download, (const unsigned char* bytes, int length, const char* name), {
    var data = HEAPU8.slice(bytes, bytes + length);
    var blob = new Blob([data], {type: 'image/png'});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
    Module.lacqDownloads = (Module.lacqDownloads || []).concat([UTF8ToString(name)]);
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void lacq_web_resync() { lacq_sync_storage(); }

namespace lacq::web {

void storage_written() { lacq_sync_storage(); }

bool open_window(const std::string& url) { return lacq_window_open(url.c_str()) != 0; }

bool offer_download(std::span<const uint8_t> bytes, const std::string& file_name) {
    if (bytes.empty()) return false;
    lacq_download(bytes.data(), static_cast<int>(bytes.size()), file_name.c_str());
    return true;
}

bool offer_download(const std::string& path, const std::string& file_name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    // An empty file is turned down here, by the overload's own check.
    return offer_download(bytes, file_name);
}

}  // namespace lacq::web

#endif
