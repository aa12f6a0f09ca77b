#pragma once
// What the fuzz targets share: a scratch folder of the process's own under the system's temp
// folder (removed at exit), files written into it, and the folders of the source tree's assets.
// Each target defines LLVMFuzzerTestOneInput; built with libFuzzer it is fuzzed, built with
// replay_main.cpp it replays the committed corpus and reproducers in the normal test suite.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lacq::fuzz {

// A folder for this process alone, made at first use and removed with everything in it at exit.
const std::string& scratch_dir();

// Writes `bytes` to `name` inside the scratch folder (replacing it) and returns its path.
std::string write_scratch(const std::string& name, std::string_view bytes);

// Removes everything inside the scratch folder, so one input cannot leave files for the next.
void clear_scratch();

// The source tree's assets folder and the build's sounds folder.
std::string assets_dir();
std::string sounds_dir();

// Sets the offscreen video and dummy audio drivers (unless set) and keeps the log off stderr;
// the first call does it, so a target calls it at the top of every input.
void quiet_environment();

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace lacq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
