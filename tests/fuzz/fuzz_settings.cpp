// The settings file given with --settings, merged over the shipped defaults and then read by
// every service the host sets up from it.
#include "app/host.h"
#include "engine/core/settings.h"
#include "platform/ads/house_ads_settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Every key of the defaults read back with the accessor of its type.
void read_all(const lacq::Settings& settings, const nlohmann::json& schema, const std::string& key) {
    if (schema.is_object()) {
        for (auto& [name, child] : schema.items()) read_all(settings, child, key.empty() ? name : key + "." + name);
        return;
    }
    if (schema.is_string()) (void)settings.string(key);
    else if (schema.is_boolean()) (void)settings.boolean(key);
    else if (schema.is_number_integer()) (void)settings.integer(key);
    else if (schema.is_number()) (void)settings.number(key);
    else (void)settings.json(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lacq;
    fuzz::quiet_environment();
    app::HostOptions options;
    options.assets_dir = fuzz::assets_dir();
    options.settings_file = fuzz::write_scratch("settings.json", fuzz::as_text(data, size));
    Settings::Loaded loaded = app::Host::read_settings(options);
    if (!loaded) return 0;
    read_all(*loaded.settings, loaded.settings->defaults(), {});
    (void)platform::HouseAdsSettings::from_json(loaded.settings->json("ads"));
    return 0;
}
