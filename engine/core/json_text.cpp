/*
 * Scans the text for nesting depth before the recursive-minded work of parsing starts, then turns
 * parser exceptions into a one-line fault. Both kinds of fault use the same offset-to-place
 * conversion.
 */
#include "engine/core/json_text.h"

#include <algorithm>

namespace lacq {

int json_nesting_depth(std::string_view text, int limit, size_t* at) {
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // With a limit of 256, the 257th open bracket returns 257 with `at` on that bracket;
            // for "[[1],[2]]" the limit is never met and the result is 2.
            if (depth > limit) {
                if (at) *at = i;
                return depth;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers stop at 0; a negative depth would hide later nesting.
            --depth;
        }
    }
    return deepest;
}

std::string json_place_of(std::string_view text, size_t offset) {
    size_t end = std::min(offset, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::optional<nlohmann::json> parse_json_text(std::string_view text, std::string* fault) {
    size_t at = 0;
    if (json_nesting_depth(text, kMaxJsonDepth, &at) > kMaxJsonDepth) {
        *fault = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + json_place_of(text, at);
        return std::nullopt;
    }
    // The parser's byte position counts from 1 and json_place_of from 0, hence the minus one
    // below.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        *fault = "not valid JSON at " + json_place_of(text, e.byte > 0 ? e.byte - 1 : 0);
    } catch (const nlohmann::json::exception& e) {
        // A number no double holds (1e999) is out of range rather than a syntax fault.
        std::string what = e.what();
        // Cuts the library's bracketed exception name off the front of the message.
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        *fault = "not valid JSON: " + what;
    }
    return std::nullopt;
}

}  // namespace lacq
