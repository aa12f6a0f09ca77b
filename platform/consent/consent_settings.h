#pragma once
// The "consent" section of the settings. A key that is missing keeps its default; a key of the
// wrong type or with a value out of range keeps its default with one error line naming it.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace lacq::platform {

struct ConsentSettings {
    // Where the player is: "eea" (consent required) or "other". A desktop cannot tell, so the
    // default is the stricter one.
    std::string geography = "eea";
    // This device's hashed id. A request's debug settings apply only when it is among the
    // request's test devices; empty means this is no test device.
    std::string device_id;
    // The id the game lists as its test device in its requests (32 upper-case hex digits).
    std::string test_device_id = "3C5F1A97E2D84B06A1F37C9E58D20B4A";
    // Opened by the form's privacy link.
    std::string privacy_url = "https://lacqueria.example/privacy";

    bool consent_required_here() const { return geography == "eea"; }

    static ConsentSettings from_json(const nlohmann::json& section);
};

}  // namespace lacq::platform
