#pragma once
// SDL2_image, loaded when the first picture is decoded instead of with the game. Its Debian
// build brings about a dozen libraries (TIFF, WebP, JPEG, JBIG, LERC, deflate, ...) that every
// start-up would otherwise load and link before main(), and that would sit in front of every
// later symbol lookup (the GL driver's among them). The game reads only its SVG drawings
// through it (and PNGs it did not write itself); the first decode happens on a picture
// thread while the display opens, so the loading is off the path to the first frame.
//
// The library is opened once for the process and never closed.

#include <SDL_image.h>

#include <string>

namespace lacq {

struct ImageLibrary {
    // SDL2_image ready to use, or null with `error` saying why. Any thread; the first call
    // does the work and the others wait for it.
    static const ImageLibrary* get(std::string* error);

    decltype(&IMG_LoadSizedSVG_RW) load_sized_svg_rw = nullptr;
    decltype(&IMG_Load_RW) load_rw = nullptr;
    decltype(&IMG_Load) load = nullptr;
};

}  // namespace lacq
