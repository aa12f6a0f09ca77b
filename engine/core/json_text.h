#pragma once
// JSON documents read from files and command lines. Whatever the text holds, reading it never
// throws and never recurses without bound: nesting deeper than kMaxJsonDepth is refused before
// the parser sees it, and every parser fault (bad syntax, a number like 1e999 that no double
// holds) comes back as one line saying where.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lacq {

inline constexpr int kMaxJsonDepth = 256;

// The document in `text`, or nullopt with `fault` set ("not valid JSON at line 3, column 7",
// "nested deeper than 256 levels at line 1, column 257").
std::optional<nlohmann::json> parse_json_text(std::string_view text, std::string* fault);

// The deepest nesting of objects and lists in `text` (strings skipped), stopping early once it
// passes `limit`; `at` is the byte offset where it did.
int json_nesting_depth(std::string_view text, int limit, size_t* at = nullptr);

// "line 3, column 7" of byte `offset` of `text` (1-based).
std::string json_place_of(std::string_view text, size_t offset);

}  // namespace lacq
