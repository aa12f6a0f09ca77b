#include "engine/render/image_library.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace lacq {
namespace {

// The name version 2 of the library goes by on every Linux that ships it.
constexpr const char* kLibrary = "libSDL2_image-2.0.so.0";

struct Loaded {
    ImageLibrary library;
    std::string error;  // empty when it loaded
};

Loaded open_library() {
    Loaded out;
    // Local: its symbols stay out of the process's global scope.
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.error = std::string("cannot load ") + kLibrary + ": " + (why ? why : "unknown error");
        return out;
    }
    auto find = [&](auto& pointer, const char* name) {
        if (!out.error.empty()) return;
        void* symbol = dlsym(handle, name);
        if (!symbol) {
            out.error = std::string(kLibrary) + " has no " + name;
            return;
        }
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(symbol);
    };
    find(out.library.load_sized_svg_rw, "IMG_LoadSizedSVG_RW");
    find(out.library.load_rw, "IMG_Load_RW");
    find(out.library.load, "IMG_Load");
    return out;  // on a missing symbol the handle stays open: nothing else may use it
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
