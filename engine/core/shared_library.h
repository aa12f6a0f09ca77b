#pragma once
// A library opened at run time rather than linked, for the ones the game needs only later or
// only on some paths (libcurl at the first transfer): it brings two dozen libraries of its own
// that would otherwise all be loaded and linked before main() and sit in front of every later
// symbol lookup. Opened with its symbols kept out of the
// process's global scope, and never closed (what it hands out may be used to the end).

#include <string>
#include <type_traits>

namespace lacq {

class SharedLibrary {
public:
    // Opens `name` ("libcurl.so.4"); error() says why not.
    explicit SharedLibrary(const char* name);
    // `name` only if something in the process has loaded it already (SDL opening libGL for
    // its GLX windows): never brings a library in.
    static SharedLibrary if_loaded(const char* name);

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Points `function` at the library's `symbol`; a missing one sets error(), after which
    // nothing more is looked up.
    template <class Function>
    void find(Function*& function, const char* symbol) {
        static_assert(std::is_function_v<Function>);
        function = reinterpret_cast<Function*>(lookup(symbol));
    }

private:
    SharedLibrary(const char* name, int mode);
    void* lookup(const char* symbol);

    std::string m_name;
    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace lacq
