#pragma once
// What differs between the desktop build and the browser build, decided here and nowhere else.
// Each concern names where its two sides live; code elsewhere asks these constants (or, where a
// call cannot even be compiled for the other side, tests __EMSCRIPTEN__ next to the constant's
// name). Files ending in _web.cpp are compiled for the browser only, in place of the desktop
// files cmake/web.cmake lists beside them.
//
//   libraries       desktop: libcurl opened at run time (core/shared_library.h), SDL2_image
//                   linked; browser: everything linked into the page, HTTP through fetch
//                   (platform/remote_config/http_client_web.cpp)
//   allocator       desktop: glibc's mmap threshold held fixed (app/game_app.cpp, on glibc only);
//                   browser: as is
//   ALSA            desktop: its error handler quietened (audio/mixer.cpp); browser: none
//   program cache   desktop: linked programs kept on disk; browser: compiled out, WebGL2 has no
//                   program binaries (render/program_cache.cpp)
//   folders         desktop: XDG folders; browser: /assets in the page's data, /save on IndexedDB
//                   (app/command_line.cpp, app/main_web.cpp)
//   saved state     browser: every save is copied to IndexedDB (core/web.h: storage_written);
//                   a new file is renamed into a free name, the page has no hard links
//                   (core/file_write.cpp)
//   threads         desktop: worker threads; browser: none, every Workers pool on its
//                   same-thread way, spread over frames (core/workers.cpp)
//   links           desktop: xdg-open; browser: window.open (platform/links/links.cpp)
//   gallery         desktop: the Pictures folder; browser: the picture offered as a download
//                   (platform/gallery/gallery.cpp)
//   crash reports   desktop: with the native backtrace; browser: without (analytics/crash_reporter.cpp)
//   frame loop      desktop: app/game_app.cpp's loop; browser: the browser calls each frame
//                   (app/main_web.cpp, emscripten_set_main_loop)

namespace lacq::target {

#ifdef __EMSCRIPTEN__
inline constexpr bool kBrowser = true;
#else
inline constexpr bool kBrowser = false;
#endif

// Worker threads may be started; without them every loader runs on its same-thread fallback.
inline constexpr bool kWorkerThreads = !kBrowser;
// Linked programs can be read back from the driver and handed to it again later.
inline constexpr bool kProgramBinaries = !kBrowser;

}  // namespace lacq::target
