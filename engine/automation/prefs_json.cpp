/*
 * Turns a preference store into JSON that can always be serialised. Each stored value becomes an
 * object naming its type beside the value, and keys and string values first pass through the UTF-8
 * filter, which copies well-formed sequences and spells out other bytes as text.
 */
#include "engine/automation/prefs_json.h"

#include <fmt/format.h>

namespace lacq::automation {

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0.
size_t sequence_at(const std::string& s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    // Bytes 80 to C1 and F5 to FF can't lead a sequence, so they give 0; C0 and C1 could only
    // begin overlong forms.
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    unsigned char second = byte(i + 1);
    if (c == 0xE0 && second < 0xA0) return 0;   // overlong
    if (c == 0xED && second > 0x9F) return 0;   // surrogates
    if (c == 0xF0 && second < 0x90) return 0;   // overlong
    if (c == 0xF4 && second > 0x8F) return 0;   // past U+10FFFF
    return n;
}

}  // namespace

std::string printable_utf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t n = sequence_at(text, i);
        if (n == 0) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i]));
            // Steps over one byte only, so the bytes after it are tested afresh: E2 followed by 41
            // comes out as \xE2 and then a plain A.
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

nlohmann::json prefs_to_json(const PrefStore& prefs) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [raw_key, value] : prefs.values()) {
        std::string key = printable_utf8(raw_key);
        if (auto* i = std::get_if<int32_t>(&value)) out[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&value)) out[key] = {{"type", "float"}, {"value", *f}};
        else out[key] = {{"type", "string"}, {"value", printable_utf8(std::get<std::string>(value))}};
    }
    return out;
}

// With its default error handling dump() throws on invalid UTF-8, so the escaping above must come
// first.
std::string prefs_text(const PrefStore& prefs) { return prefs_to_json(prefs).dump(); }

}  // namespace lacq::automation
