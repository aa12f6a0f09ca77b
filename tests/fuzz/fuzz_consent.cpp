// consent.json: the player's stored answer to the consent form. An input of exactly "FIFO"
// puts a FIFO in the file's place, which must be refused at once.
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "platform/consent/consent_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lacq;
    fuzz::quiet_environment();
    fuzz::clear_scratch();
    if (fuzz::as_text(data, size) == "FIFO") {
        std::string path = fuzz::scratch_dir() + "/consent.json";
        if (::mkfifo(path.c_str(), 0644) == 0) (void)platform::ConsentStore(path).load();  // returns, without a writer
        return 0;
    }
    platform::ConsentStore store(fuzz::write_scratch("consent.json", fuzz::as_text(data, size)));
    platform::ConsentAnswer answer = store.load();
    if (answer != platform::ConsentAnswer::None) {
        store.save(answer);
        if (store.load() != answer) std::abort();  // a kept answer reads back the same
    }
    return 0;
}
