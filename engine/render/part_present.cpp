#include "engine/render/part_present.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/shared_library.h"
#include "engine/core/target.h"

namespace lacq {

namespace {

// A whole word of a space-separated extension list.
bool lists(const char* extensions, const char* name) {
    if (!extensions) return false;
    size_t length = std::strlen(name);
    for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

}  // namespace

PartPresenter::PartPresenter() {
    if constexpr (target::kBrowser) return;
    // SDL opens libGL itself when its window draws through GLX; an EGL window has no GLX
    // context current even when the library is there.
    SharedLibrary glx = SharedLibrary::if_loaded("libGL.so.1");
    void* (*current_context)() = nullptr;
    int (*query_context)(void*, void*, int, int*) = nullptr;
    const char* (*query_extensions)(void*, int) = nullptr;
    CurrentDisplay* display = nullptr;
    CurrentDrawable* drawable = nullptr;
    CopySubBuffer* copy = nullptr;
    glx.find(current_context, "glXGetCurrentContext");
    glx.find(display, "glXGetCurrentDisplay");
    glx.find(drawable, "glXGetCurrentDrawable");
    glx.find(query_context, "glXQueryContext");
    glx.find(query_extensions, "glXQueryExtensionsString");
    glx.find(copy, "glXCopySubBufferMESA");
    if (!glx.ok()) return;
    void* context = current_context();
    void* x_display = display();
    if (!context || !x_display) return;
    constexpr int kGlxScreen = 0x800C;
    int screen = 0;
    query_context(x_display, context, kGlxScreen, &screen);
    if (!lists(query_extensions(x_display, screen), "GLX_MESA_copy_sub_buffer")) return;
    m_display = display;
    m_drawable = drawable;
    m_copy = copy;
    log_debug("Display: frames that change a small box show only that box (GLX_MESA_copy_sub_buffer)");
}

void PartPresenter::show(PixelBox box) const {
    if (!m_copy || box.empty()) return;
    // The copy flushes the context's commands before it reads the back buffer.
    m_copy(m_display(), m_drawable(), box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

}  // namespace lacq
