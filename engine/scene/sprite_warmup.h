#pragma once
// Warms the picture cache for scenes to come: on the frame after its first it asks the sprite
// library for every picture the scenes of `scenes` (build indices) name, and the names in
// `sprites`, at the scale this screen draws them. Reading those scene files waits for that
// frame, and the decoding threads take the pictures once it is presented, so a warm-up never
// delays the frame that shows its scene (the game's first one included); they are decoded
// while this scene runs and uploaded a frame later, so those scenes find them cached when they
// load. The splash and the pre-loading scenes carry one:
//
//   {"name": "Warmup", "components": [{"type": "SpriteWarmup", "scenes": [2, 3]}]}
//
// With `warm_on_start` false it waits for `warm` instead: the menu warms the makeover scene's
// pictures when play is pressed, so they do not sit in memory while the player stays on the
// menu. `warm` may be called again (a binding or the driver); one log line says how many.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::scene {

class SpriteWarmup : public Behaviour {
public:
    static void reflect(scene::Reflector<SpriteWarmup>& r);

    std::vector<int> scenes;
    std::vector<std::string> sprites;
    bool warm_on_start = true;

    void start() override;
    void warm();
    // How many pictures the last warm asked for.
    int requested() const { return m_requested; }

private:
    Routine warm_next_frame();

    int m_requested = 0;
};

}  // namespace lacq::scene
