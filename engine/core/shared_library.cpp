/*
 * Opens a shared library through dlopen and looks up its symbols, keeping the reason for a failure
 * as text in m_error.
 */
#include "engine/core/shared_library.h"

#include <dlfcn.h>

namespace lacq {

SharedLibrary::SharedLibrary(const char* name) : SharedLibrary(name, RTLD_NOW | RTLD_LOCAL) {}

SharedLibrary SharedLibrary::if_loaded(const char* name) { return SharedLibrary(name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD); }

SharedLibrary::SharedLibrary(const char* name, int mode) : m_name(name) {
    m_handle = dlopen(name, mode);
    if (!m_handle) {
        // dlerror may return null, which must not be appended to a string.
        const char* why = dlerror();
        m_error = (mode & RTLD_NOLOAD ? "not loaded: " : "cannot load ") + m_name + ": " + (why ? why : "unknown error");
    }
}

void* SharedLibrary::lookup(const char* symbol) {
    // Returning here keeps the load error from being overwritten.
    if (!ok()) return nullptr;
    void* found = dlsym(m_handle, symbol);
    if (!found) m_error = m_name + " has no " + symbol;
    return found;
}

}  // namespace lacq
