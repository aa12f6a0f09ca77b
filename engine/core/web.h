#pragma once
// The browser's side of the engine: the calls that only a page can make. On the desktop every
// one of them is an empty inline function, so callers need no #ifdef.
//
// Saved state: the data folder is IndexedDB's (IDBFS, mounted and read in by the page before
// main runs). storage_written() is called after each save of the store, the consent, the remote
// values and a captured picture; it copies the folder back to IndexedDB without waiting, one
// copy at a time (a save during a copy asks for one more when it ends).

#include <cstdint>
#include <span>
#include <string>

namespace lacq::web {

#ifdef __EMSCRIPTEN__
void storage_written();
// Opens `url` in a new tab (window.open); false if the browser refused (a pop-up blocker).
bool open_window(const std::string& url);
// Offers the file at `path` to the player as a download named `file_name`; false if the file
// cannot be read.
bool offer_download(const std::string& path, const std::string& file_name);
// Offers `bytes` (a picture made in memory) as a download named `file_name`; false if empty.
bool offer_download(std::span<const uint8_t> bytes, const std::string& file_name);
#else
inline void storage_written() {}
#endif

}  // namespace lacq::web
