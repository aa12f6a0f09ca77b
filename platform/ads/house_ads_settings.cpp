/*
 * Turns the house ads section of a JSON settings tree into a HouseAdsSettings, starting from the
 * defaults and overwriting just what is present and valid. from_json walks down from the top; a
 * Reader wraps an object, checks types and ranges, and on a bad value logs the dotted path and
 * leaves the old value standing. It also remembers which keys it was asked for, so report_unknown
 * has to follow the last read of that object. Adapters, placements and creatives are built aside
 * and replace the default list as a whole.
 */
#include "platform/ads/house_ads_settings.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace lacq::platform {
namespace {

using nlohmann::json;

// Reads the keys of one JSON object into values, naming each key by its dotted path in the
// log lines (for example "house_ads.primary.banner.fill_rate").
class Reader {
public:
    // Keeps a reference to the object, not a copy, so the JSON must outlive the Reader.
    Reader(const json& object, std::string path) : m_object(object), m_path(std::move(path)) {}

    // Logs as well as tests, so callers simply leave the section when it says no.
    bool is_object() const {
        if (m_object.is_object()) return true;
        log_warning("settings: {} should be an object; using the defaults", m_path);
        return false;
    }
    std::string path_of(const std::string& key) const { return m_path + "." + key; }
    const json* find(const std::string& key) {
        // Noted even when the key is absent or its value turns out bad: the name is a known one,
        // and report_unknown must not call it a stray.
        m_known.push_back(key);
        auto it = m_object.find(key);
        return it == m_object.end() ? nullptr : &*it;
    }

    void number(const std::string& key, double& out, double min, double max) {
        const json* v = find(key);
        if (!v) return;
        // Both bounds are allowed values. A fill_rate of 1.5 against 0 to 1 is refused rather than
        // clamped, and `out` keeps what it held.
        if (!v->is_number() || v->get<double>() < min || v->get<double>() > max) {
            log_warning("settings: {} should be a number from {} to {}; keeping {}", path_of(key), min, max, out);
            return;
        }
        out = v->get<double>();
    }
    void integer(const std::string& key, int& out) {
        const json* v = find(key);
        if (!v) return;
        // The range is checked in 64 bits before narrowing, so 3000000000 is refused instead of
        // wrapping to a negative int. 2.0 is refused as well, since JSON parsing stores it as a
        // floating-point number.
        if (!v->is_number_integer() || v->get<int64_t>() < std::numeric_limits<int>::min() ||
            v->get<int64_t>() > std::numeric_limits<int>::max()) {
            log_warning("settings: {} should be a whole number; keeping {}", path_of(key), out);
            return;
        }
        out = v->get<int>();
    }
    void seed(const std::string& key, uint64_t& out) {
        const json* v = find(key);
        if (!v) return;
        // The parser stores whole numbers without a minus sign as unsigned, which admits the full
        // 64-bit range; -1 and 1.5 fail this test.
        if (!v->is_number_unsigned()) {
            log_warning("settings: {} should be a whole number of 0 or more; keeping {}", path_of(key), out);
            return;
        }
        out = v->get<uint64_t>();
    }
    void boolean(const std::string& key, bool& out) {
        const json* v = find(key);
        if (!v) return;
        if (!v->is_boolean()) {
            log_warning("settings: {} should be true or false; keeping {}", path_of(key), out);
            return;
        }
        out = v->get<bool>();
    }
    void text(const std::string& key, std::string& out) {
        const json* v = find(key);
        if (!v) return;
        if (!v->is_string()) {
            log_warning("settings: {} should be a text; keeping \"{}\"", path_of(key), out);
            return;
        }
        out = v->get<std::string>();
    }
    // Every key the caller did not ask for is a typo or a key of another version.
    void report_unknown() const {
        // Iterating a value that is not an object would have no keys to compare, and is_object has
        // already logged that case.
        if (!m_object.is_object()) return;
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            if (std::find(m_known.begin(), m_known.end(), it.key()) == m_known.end())
                log_warning("settings: {} is not a setting of the house ad networks; ignored", path_of(it.key()));
    }

private:
    const json& m_object;
    std::string m_path;
    std::vector<std::string> m_known;
};

// The keys a kind of format has: banner and MREC views refresh and have no show of their own
// to fail; the primary network's full-screen ads expire; secondary placements neither refresh
// nor expire.
enum class Kind { View, FullScreen, Placement };

// Writes over whatever `out` already holds, touching just the keys that are present and valid.
// That is what lets read_formats call it twice on the same settings, with the second call refining
// the first.
void read_format(const json& section, const std::string& path, AdFormatSettings& out, Kind kind) {
    Reader r(section, path);
    if (!r.is_object()) return;
    r.number("fill_rate", out.fill_rate, 0, 1);
    r.number("load_time", out.load_time, 0, 3600);
    r.number("load_failure_rate", out.load_failure_rate, 0, 1);
    // A key that does not fit the kind is not asked for, so report_unknown names it as a stray
    // when it stands in the format's own section.
    if (kind != Kind::View) r.number("show_failure_rate", out.show_failure_rate, 0, 1);
    if (kind == Kind::View) r.number("refresh_interval", out.refresh_interval, 0, 86400);
    if (kind == Kind::FullScreen) r.number("expires_after", out.expires_after, 0, 864000);
    r.report_unknown();
}

// "all" first, then the format's own section, each over the format's defaults.
void read_formats(Reader& network, const std::string& path,
                  std::initializer_list<std::tuple<const char*, AdFormatSettings*, Kind>> formats) {
    // Asking through the network's Reader also marks "all" as known, as the lookup of each format
    // name does below; the caller's report_unknown relies on both.
    const json* all = network.find("all");
    if (all && !all->is_object()) {
        log_warning("settings: {}.all should be an object; ignored", path);
        all = nullptr;
    }
    // Order decides priority. With a fill_rate of 0.5 in "all" and 0.9 in "banner", the banner
    // first gets 0.5 and then 0.9, while "mrec" without a section of its own stays at 0.5.
    for (auto& [name, settings, kind] : formats) {
        if (all) {
            // A key that only some formats have is fine in "all".
            json shared = *all;
            // Erased from a copy made for this format, so the other formats still see the key.
            // Left in, it would be logged as unknown although it is meant for another kind.
            if (kind == Kind::View) shared.erase("show_failure_rate");
            if (kind != Kind::View) shared.erase("refresh_interval");
            if (kind != Kind::FullScreen) shared.erase("expires_after");
            read_format(shared, path + ".all", *settings, kind);
        }
        if (const json* own = network.find(name)) read_format(*own, path + "." + name, *settings, kind);
    }
}

// Matches the two words exactly, including case. On false `out` is untouched, so the caller's
// not_ready default remains.
bool parse_adapter_state(const json& v, AdapterState& out) {
    if (!v.is_string()) return false;
    if (v == "ready") out = AdapterState::Ready;
    else if (v == "not_ready") out = AdapterState::NotReady;
    else return false;
    return true;
}

// Accepts a short form, a bare state word for a name, and a long form, an object with state,
// description and latency. A valid section replaces the default adapters rather than adding to
// them, so an empty object leaves none.
void read_adapters(const json& section, const std::string& path,
                   std::vector<std::pair<std::string, AdapterStatus>>& out) {
    if (!section.is_object()) {
        log_warning("settings: {} should be an object of adapter names; keeping the defaults", path);
        return;
    }
    std::vector<std::pair<std::string, AdapterStatus>> adapters;
    for (auto it = section.begin(); it != section.end(); ++it) {
        std::string where = path + "." + it.key();
        AdapterStatus status;
        if (it.value().is_object()) {
            Reader r(it.value(), where);
            // An object that gives no state counts as not ready without a warning.
            std::string state = "not_ready";
            r.text("state", state);
            // The text is wrapped in JSON again so that both forms go through the same check.
            if (!parse_adapter_state(json(state), status.state))
                log_warning("settings: {}.state should be \"ready\" or \"not_ready\"; taking \"not_ready\"", where);
            r.text("description", status.description);
            r.integer("latency_ms", status.latency_ms);
            r.report_unknown();
        } else if (!parse_adapter_state(it.value(), status.state)) {
            log_warning("settings: {} should be \"ready\", \"not_ready\" or an object; taking \"not_ready\"", where);
        }
        // An adapter with a bad state is still listed, as not ready, unlike a bad placement or
        // creative, which is dropped.
        adapters.emplace_back(it.key(), status);
    }
    out = std::move(adapters);
}

// The result replaces the default list, and an entry with an unknown format is left out. Such an
// id is then judged by its name in format_of.
void read_placements(const json& section, const std::string& path,
                     std::vector<std::pair<std::string, SecondaryFormat>>& out) {
    if (!section.is_object()) {
        log_warning("settings: {} should be an object of placement ids; keeping the defaults", path);
        return;
    }
    std::vector<std::pair<std::string, SecondaryFormat>> placements;
    for (auto it = section.begin(); it != section.end(); ++it) {
        // Comparing JSON with a text is false for a number, object or null, so values of other
        // types reach the warning without a type check.
        if (it.value() == "interstitial") placements.emplace_back(it.key(), SecondaryFormat::Interstitial);
        else if (it.value() == "rewarded") placements.emplace_back(it.key(), SecondaryFormat::Rewarded);
        else log_warning("settings: {}.{} should be \"interstitial\" or \"rewarded\"; ignored", path, it.key());
    }
    out = std::move(placements);
}

// Keeps the rule that a list read from settings has at least one creative, which next_creative
// needs for its remainder. The old list is replaced at the very end, once a usable entry is known
// to exist.
void read_creatives(const json& section, const std::string& path, std::vector<HouseCreative>& out) {
    if (!section.is_array() || section.empty()) {
        log_warning("settings: {} should be a list of at least one creative; keeping the defaults", path);
        return;
    }
    std::vector<HouseCreative> creatives;
    for (size_t i = 0; i < section.size(); ++i) {
        std::string where = path + "[" + std::to_string(i) + "]";
        Reader r(section[i], where);
        if (!r.is_object()) continue;
        HouseCreative c;
        r.text("game", c.game);
        r.text("banner", c.banner);
        r.text("mrec", c.mrec);
        r.text("full", c.full);
        r.text("link", c.link);
        r.report_unknown();
        // The three pictures are required because a creative may be drawn in whichever format
        // comes up; the game name and link may be left out.
        if (c.banner.empty() || c.mrec.empty() || c.full.empty()) {
            log_warning("settings: {} needs \"banner\", \"mrec\" and \"full\" pictures; ignored", where);
            continue;
        }
        creatives.push_back(std::move(c));
    }
    if (creatives.empty()) {
        log_warning("settings: {} has no usable creative; keeping the defaults", path);
        return;
    }
    out = std::move(creatives);
}

}  // namespace

// An explicit entry wins over the name. Failing that, an id containing "rewarded" in whatever case
// is rewarded, and the rest are interstitials: an unlisted "Level_Rewarded_2" gives Rewarded,
// "Level_End" gives Interstitial.
SecondaryFormat SecondaryNetworkSettings::format_of(const std::string& placement_id) const {
    for (auto& [id, format] : placements)
        if (id == placement_id) return format;
    std::string lower = placement_id;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("rewarded") != std::string::npos ? SecondaryFormat::Rewarded : SecondaryFormat::Interstitial;
}

// Picture names carry no extension, because the runtime's picture() looks for an .svg and then
// falls back to .png. The order here is the order in which a network shows them.
std::vector<HouseCreative> HouseAdsSettings::default_creatives() {
    const char* store = "https://play.google.com/store/apps/details?id=";
    return {
        {"Bubble Bakery", "ads/banner0", "ads/mrec0", "ads/full0", std::string(store) + "com.lacqueria.bubblebakery"},
        {"Petal Puzzle", "ads/banner1", "ads/mrec1", "ads/full1", std::string(store) + "com.lacqueria.petalpuzzle"},
        {"Star Pups", "ads/banner2", "ads/mrec2", "ads/full2", std::string(store) + "com.lacqueria.starpups"},
    };
}

HouseAdsSettings HouseAdsSettings::from_json(const nlohmann::json& section) {
    HouseAdsSettings s;
    // A null section is an ordinary case and gives the defaults silently; another value that is
    // not an object gives them with a warning.
    if (section.is_null()) return s;
    Reader ads(section, "house_ads");
    if (!ads.is_object()) return s;

    HousePresentation& p = s.presentation;
    ads.number("close_button_delay", p.close_button_delay, 0, 60);
    ads.number("reward_countdown", p.reward_countdown, 0, 300);
    // Type and amount are read separately, so a bad amount does not discard a good type.
    if (const json* reward = ads.find("reward")) {
        Reader r(*reward, "house_ads.reward");
        if (r.is_object()) {
            r.text("type", p.reward.type);
            r.number("amount", p.reward.amount, 0, 1e9);
            r.report_unknown();
        }
    }
    // The lower bound keeps this width well above zero.
    ads.number("phone_width_dp", p.phone_width_dp, 200, 2000);
    ads.integer("views_sort_order", p.views_sort_order);
    ads.integer("full_screen_sort_order", p.full_screen_sort_order);
    if (const json* creatives = ads.find("creatives")) read_creatives(*creatives, "house_ads.creatives", s.creatives);

    if (const json* primary = ads.find("primary")) {
        Reader r(*primary, "house_ads.primary");
        // A network section of the wrong type is skipped on its own; the presentation values
        // already read and the other network are unaffected.
        if (r.is_object()) {
            PrimaryNetworkSettings& n = s.primary;
            r.seed("seed", n.seed);
            r.number("initialization_time", n.initialization_time, 0, 3600);
            if (const json* adapters = r.find("adapters")) read_adapters(*adapters, "house_ads.primary.adapters", n.adapters);
            // Must run before the report below, since it is what marks "all" and the five format
            // names as known.
            read_formats(r, "house_ads.primary",
                         {{"banner", &n.banner, Kind::View},
                          {"mrec", &n.mrec, Kind::View},
                          {"interstitial", &n.interstitial, Kind::FullScreen},
                          {"rewarded", &n.rewarded, Kind::FullScreen},
                          {"app_open", &n.app_open, Kind::FullScreen}});
            r.report_unknown();
        }
    }
    // Handled like the primary network, with placements in place of adapters. The two format
    // sections describe behaviour, while the placements map an id to one of those formats.
    if (const json* secondary = ads.find("secondary")) {
        Reader r(*secondary, "house_ads.secondary");
        if (r.is_object()) {
            SecondaryNetworkSettings& n = s.secondary;
            r.seed("seed", n.seed);
            r.number("initialization_time", n.initialization_time, 0, 3600);
            r.boolean("initialization_fails", n.initialization_fails);
            if (const json* placements = r.find("placements"))
                read_placements(*placements, "house_ads.secondary.placements", n.placements);
            read_formats(r, "house_ads.secondary",
                         {{"interstitial", &n.interstitial, Kind::Placement}, {"rewarded", &n.rewarded, Kind::Placement}});
            r.report_unknown();
        }
    }
    // Comes last because "primary" and "secondary" count as known only after the lookups above.
    ads.report_unknown();
    return s;
}

}  // namespace lacq::platform
