// Replays inputs through a fuzz target without libFuzzer: every file named on the command line,
// and every file inside every folder named (in name order), once each. A fault shows as the
// sanitizers or the target's own checks report it; otherwise the count of inputs is printed.
// As under libFuzzer, an input may take at most kSecondsPerInput and no single allocation may
// ask for more than kMaxAllocation (a sanitizer build sets ASan's max_allocation_size_mb to the
// same, see CMakeLists.txt), so an input that hangs or asks for gigabytes fails the replay.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr unsigned kSecondsPerInput = 60;
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define LACQ_REPLAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LACQ_REPLAY_ASAN 1
#endif
#endif

#ifndef LACQ_REPLAY_ASAN
namespace {
constexpr std::size_t kMaxAllocation = std::size_t{768} << 20;

void* checked_allocation(std::size_t size) {
    if (size > kMaxAllocation) {
        std::fprintf(stderr, "replay: the input asked for an allocation of %zu bytes\n", size);
        std::abort();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return checked_allocation(size); }
void* operator new[](std::size_t size) { return checked_allocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path arg(argv[i]);
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (fs::is_regular_file(arg)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: no file or folder '%s'\n", argv[i]);
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        ::alarm(kSecondsPerInput);  // SIGALRM ends a replay that hangs on an input
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ::alarm(0);
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
