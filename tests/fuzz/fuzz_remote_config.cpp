// The remote configuration's two inputs, picked by the first byte: the document a server sends
// (0), the state file kept in the data folder between launches (1), which is also written back
// and read again as the game does after a fetch, and a FIFO in the state file's place (2),
// which must be refused at once. A state that loads keeps no ETag over kMaxEtagBytes and holds
// every number exactly as the file has it (a number it cannot hold is refused).
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/remote_config/config_value.h"
#include "platform/remote_config/state_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lacq;
    fuzz::quiet_environment();
    if (size == 0) return 0;
    std::string_view text = fuzz::as_text(data + 1, size - 1);
    if (data[0] % 3 == 2) {
        fuzz::clear_scratch();
        std::string path = fuzz::scratch_dir() + "/remote_config.json";
        if (::mkfifo(path.c_str(), 0644) != 0) return 0;
        platform::RemoteConfigState state;
        (void)platform::load_remote_config_state(path, &state);  // returns, without a writer
        return 0;
    }
    if (data[0] % 3 == 0) {
        platform::ConfigValues values;
        std::string why;
        if (platform::parse_config_document(std::string(text), &values, &why))
            for (const auto& [key, value] : values) (void)platform::config_double(value);
        return 0;
    }
    fuzz::clear_scratch();
    std::string path = fuzz::write_scratch("remote_config.json", text);
    platform::RemoteConfigState state;
    if (!platform::load_remote_config_state(path, &state)) return 0;
    if (state.etag.size() > platform::kMaxEtagBytes) {
        std::fprintf(stderr, "fuzz_remote_config: an ETag of %zu bytes was kept\n", state.etag.size());
        std::abort();
    }
    nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
    for (auto [name, value] : {std::pair<const char*, int64_t>{"last_fetch_time_ms", state.last_fetch_time_ms},
                               {"last_success_time_ms", state.last_success_time_ms}}) {
        auto it = file.is_object() ? file.find(name) : file.end();
        if (it == file.end()) continue;
        bool exact = it->is_number_integer() && !(it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX) &&
                     it->get<int64_t>() == value;
        if (!exact) {
            std::fprintf(stderr, "fuzz_remote_config: %s %s was read as %lld\n", name, it->dump().c_str(),
                         static_cast<long long>(value));
            std::abort();
        }
    }
    if (!platform::save_remote_config_state(path, state)) return 0;
    platform::RemoteConfigState again;
    if (!platform::load_remote_config_state(path, &again)) std::abort();  // what was written reads back
    return 0;
}
