#pragma once
// The ten catalogue families and which of their items start locked. A lock key is the
// family's prefix followed by the item index in decimal ("bg3", "sticker11"); 1 means locked,
// 0 unlocked. Items below `first_locked` are open from the first launch. The families are
// listed once, in assets/catalogue.json, which the build turns into kCatalogueFamilies.

#include <array>
#include <string>

namespace lacq::game {

struct CatalogueFamily {
    const char* prefix;
    int count;
    int first_locked;
};

// In the order the first-run values are written, from assets/catalogue.json.
#include "game/shell/catalogue_table.h"

inline std::string lock_key(const char* prefix, int index) { return prefix + std::to_string(index); }

}  // namespace lacq::game
