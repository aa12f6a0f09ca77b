#pragma once
// Which lock key each finished makeover clears: play count n opens kUnlockOrder[n - 1]. Within a
// family the items open in index order, and together the 71 keys are exactly the items locked
// at the first run, each once.

#include <array>

namespace lacq::game {

inline constexpr std::array<const char*, 71> kUnlockOrder{
    "skin2",       "bg3",         "simplenail3", "ring3",       "nail_des3",   "skin3",       "bg4",
    "simplenail4", "ring4",       "nail_des4",   "color4",      "pattren4",    "art4",        "stone3",
    "sticker3",    "bg5",         "ring5",       "ring6",       "ring7",       "nail_des5",   "nail_des6",
    "nail_des7",   "color5",      "color6",      "color7",      "stone4",      "stone5",      "stone6",
    "sticker4",    "sticker5",    "sticker6",    "art5",        "art6",        "art7",        "art8",
    "art9",        "art10",       "art11",       "art12",       "art13",       "ring8",       "ring9",
    "nail_des8",   "nail_des9",   "simplenail5", "simplenail6", "simplenail7", "simplenail8", "simplenail9",
    "color8",      "color9",      "color10",     "color11",     "color12",     "stone7",      "stone8",
    "stone9",      "stone10",     "stone11",     "sticker7",    "sticker8",    "sticker9",    "sticker10",
    "sticker11",   "color13",     "color14",     "color15",     "color16",     "color17",     "color18",
    "color19",
};

}  // namespace lacq::game
