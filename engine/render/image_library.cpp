#include "engine/render/image_library.h"

#include <mutex>

#include "engine/core/shared_library.h"

namespace lacq {
namespace {

struct Loaded {
    ImageLibrary library;
    std::string error;  // empty when it loaded
};

Loaded open_library() {
    Loaded out;
#ifdef __EMSCRIPTEN__
    // A page opens nothing at run time: SDL2_image is linked into it (engine/core/target.h).
    out.library.load_sized_svg_rw = IMG_LoadSizedSVG_RW;
    out.library.load_rw = IMG_Load_RW;
    out.library.load = IMG_Load;
#else
    // The name version 2 of the library goes by on every Linux that ships it.
    SharedLibrary library("libSDL2_image-2.0.so.0");
    library.find(out.library.load_sized_svg_rw, "IMG_LoadSizedSVG_RW");
    library.find(out.library.load_rw, "IMG_Load_RW");
    library.find(out.library.load, "IMG_Load");
    out.error = library.error();
#endif
    return out;
}

}  // namespace

const ImageLibrary* ImageLibrary::get(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = open_library(); });
    if (!loaded.error.empty()) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace lacq
