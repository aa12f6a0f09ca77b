/*
 * Backs the fuzz targets' file input with one scratch folder, owned by a function-local static
 * that the write and clear functions both reach through the same accessor.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"

namespace lacq::fuzz {
namespace fs = std::filesystem;

namespace {

struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "lacq-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's inside this buffer, so the name is kept only on success; after
        // a failure path stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

const std::string& scratch_dir() {
    static Scratch scratch;
    return scratch.path;
}

std::string write_scratch(const std::string& name, std::string_view bytes) {
    std::string path = scratch_dir() + "/" + name;
    // Truncation keeps inputs apart: 3 bytes written over 10 leave a 3-byte file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void clear_scratch() {
    std::error_code ec;
    // Only the entries go, because the folder is made once and later writes need it.
    for (const auto& entry : fs::directory_iterator(scratch_dir(), ec)) fs::remove_all(entry.path(), ec);
}

std::string assets_dir() { return LACQ_SOURCE_ASSETS; }
std::string sounds_dir() { return std::string(LACQ_BUILD_ASSETS) + "/sounds"; }

void quiet_environment() {
    static const bool done = [] {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Setting LACQ_FUZZ_LOG to anything before the first call leaves stderr logging alone.
        if (!std::getenv("LACQ_FUZZ_LOG")) Log::set_stderr_enabled(false);
        return true;
    }();
    (void)done;
}

}  // namespace lacq::fuzz
