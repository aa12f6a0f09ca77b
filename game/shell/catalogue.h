#pragma once
// The ten catalogue families and which of their items start locked. A lock key is the
// family's prefix followed by the item index in decimal ("bg3", "sticker11"); 1 means locked,
// 0 unlocked. Items below `first_locked` are open from the first launch.

#include <array>
#include <string>

namespace lacq::game {

struct CatalogueFamily {
    const char* prefix;
    int count;
    int first_locked;
};

// In the order the first-run values are written.
inline constexpr std::array<CatalogueFamily, 10> kCatalogueFamilies{{
    {"skin", 4, 2},
    {"bg", 6, 3},
    {"ring", 10, 3},
    {"simplenail", 10, 3},
    {"nail_des", 10, 3},
    {"color", 20, 4},
    {"pattren", 5, 4},
    {"art", 14, 4},
    {"stone", 12, 3},
    {"sticker", 12, 3},
}};

inline std::string lock_key(const char* prefix, int index) { return prefix + std::to_string(index); }

}  // namespace lacq::game
