/*
 * Tests a name against the rules in turn and returns the first one broken, phrased to follow "its
 * name" in a log line.
 */
#include "platform/analytics/analytics_names.h"

namespace lacq::platform {
namespace {

// Explicit ranges keep the result independent of the locale, unlike std::isalpha.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string analytics_name_fault(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.size() > kMaxAnalyticsNameLength) return "is longer than 40 characters";
    // Reads the first character, so the empty check has to come before it.
    if (!is_letter(name[0])) return "does not start with a letter";
    for (char c : name)
        if (!is_letter(c) && !is_digit(c) && c != '_') return "has a character other than letters, digits and '_'";
    return {};
}

}  // namespace lacq::platform
