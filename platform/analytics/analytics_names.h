#pragma once
// Event and parameter names as analytics services accept them: 1 to 40 characters, ASCII
// letters, digits and underscores, starting with a letter.

#include <string>
#include <string_view>

namespace lacq::platform {

constexpr size_t kMaxAnalyticsNameLength = 40;

// Why the name is refused ("is empty", "does not start with a letter", ...), or empty if it is
// fine.
std::string analytics_name_fault(std::string_view name);

}  // namespace lacq::platform
