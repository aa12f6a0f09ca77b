#include "engine/core/shared_library.h"

#include <dlfcn.h>

namespace lacq {

SharedLibrary::SharedLibrary(const char* name) : m_name(name) {
    m_handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = "cannot load " + m_name + ": " + (why ? why : "unknown error");
    }
}

void* SharedLibrary::lookup(const char* symbol) {
    if (!ok()) return nullptr;
    void* found = dlsym(m_handle, symbol);
    if (!found) m_error = m_name + " has no " + symbol;
    return found;
}

}  // namespace lacq
