#pragma once
// Linked programs kept on disk, so that a later launch hands the driver its own binary of a
// program (glProgramBinary) instead of compiling and linking the GLSL again: the first compile
// of a process pays for the driver's compiler set-up, several milliseconds before the first
// frame even when the driver's own cache hits.
//
// Key: FNV-1a (64 bits) over the driver (GL_VENDOR, GL_RENDERER, GL_VERSION), both stages as
// they are compiled (with the #line the loader adds) and the attribute bindings, which are
// part of the link: the whole program, so two shaders never share an entry unless they are the
// same program. A new driver or an edited shader gives a new key and so a new entry; storing
// one removes no other. Past kMaxEntries entries, those used longest ago go.
//
// Entry: "<key in 16 hex digits>.program" in the folder. A 24-byte header in this machine's
// byte order, then the driver's bytes:
//     "LQPB"  u32 entry format version  u64 key  u32 binary format  u32 length
// Entries are written atomically (write_file_atomically), so a killed process leaves none or a
// whole one. An entry that is not exactly that (wrong magic, version or key, a length that
// does not match the file's, a binary format this driver does not offer) or that the driver
// refuses is a miss: the shader is compiled and the entry written afresh. Deleting the folder
// is always safe.
//
// Failure: a folder that cannot be made or written logs one line for the cache's life and the
// shaders go on being compiled from source; nothing else is ever logged as an error.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/target.h"
#include "engine/render/gl_handles.h"

namespace lacq {

struct AttribBinding {
    unsigned location;
    const char* name;
};

// What a program is linked from.
struct ProgramSource {
    std::string_view vertex;
    std::string_view fragment;
    std::span<const AttribBinding> bindings;
};

class ProgramCache {
public:
    // No folder: no cache, every load misses and nothing is stored.
    // WebGL2 has no program binaries: the browser build's cache is always without a folder.
    explicit ProgramCache(std::string folder = {}) : m_folder(target::kProgramBinaries ? std::move(folder) : std::string{}) {}

    bool enabled() const { return !m_folder.empty(); }
    const std::string& folder() const { return m_folder; }

    // The key of `source` for the driver of the current GL context.
    static uint64_t key_of(const ProgramSource& source);
    // Where the entry of the program under `key` lives.
    std::string entry_path(uint64_t key) const;

    // The program of a good entry, linked; an empty handle when there is none or it is refused
    // (a refused entry logs an info line saying why).
    GlProgram load(std::string_view name, uint64_t key) const;
    // Writes the entry for `program`, which has just been linked with the retrievable hint set.
    void store(uint64_t key, GlId program);

    // Bounds on an entry's binary: anything longer is refused unread.
    static constexpr uint32_t kMaxBinaryBytes = 16u << 20;
    // Entries kept; the game has a handful of programs.
    static constexpr size_t kMaxEntries = 64;

private:
    void give_up(const std::string& why);
    void forget_the_oldest() const;

    std::string m_folder;
    bool m_folder_made = false;
    bool m_unwritable = false;
};

}  // namespace lacq
