#pragma once
// The picture a player keeps of a makeover: the background and the dressed hand of the whole
// hand's canvas and nothing else (no footer, menu, ring markers, hints, panels or ads), drawn
// offscreen at the layout's own 1080 x 1920 whatever the window's size, with every drawing
// rasterised afresh at that size. The scene says what is in it: `canvas` and the `parts` of it
// that are drawn, without the objects of `leftOut` under them.
//
// The save button hands png() to the gallery; anything else that wants the picture (an album)
// finds this component by type and asks render() or png(). Main thread, outside the frame's
// drawing (a widget's handler, an update, a routine). Lifetime: the scene's.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/render/image.h"
#include "game/makeover/lock_badges.h"

namespace lacq::game {

class Keepsake : public Behaviour {
public:
    static void reflect(scene::Reflector<Keepsake>& r);

    Ref<SceneObject> canvas;  // the overlay canvas the parts belong to
    ObjectList parts;         // drawn, as far as they are shown: the backgrounds, the hand
    ObjectList leftOut;       // under the parts but not drawn: the ring markers, the tap targets
    int width = 1080;
    int height = 1920;

    // The picture, opaque, bottom row first; nothing (with a log line) without a UI renderer or
    // a canvas to draw.
    std::optional<Image> render() const;
    // The picture as PNG bytes; empty when there is none.
    std::vector<uint8_t> png() const;
};

}  // namespace lacq::game
