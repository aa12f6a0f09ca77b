#pragma once
// Captures a rectangle of the screen into a PNG file: the `width` × `height` pixels centred on
// the world position of `rectT` (an element of an overlay canvas, whose world space is the
// screen's pixels), read at the end of the frame in which `btn` is pressed, and written to the
// application data path with "ScreenShot.png" appended directly, without a separator.
//
// The size is the element's rectangle when the object is created, each side rounded to the
// nearest integer with a half going to the even neighbour (301.5 → 302, 300.5 → 300); the
// left and bottom edges are the centre less half the size in whole pixels (302 → 151).
//
// No shipped scene carries it; it is kept for scenes that want a framed picture of part of the
// screen. Main thread only; the routine ends with the object.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

namespace lacq::game {

class shooting : public Behaviour {
public:
    static void reflect(scene::Reflector<shooting>& r);

    Ref<SceneObject> rectT;  // an element with a layout rectangle
    int width = 0;
    int height = 0;

    void awake() override;
    void btn();

    // Half-to-even rounding of a rectangle side to a pixel count.
    static int pixel_count(float side);
    // The file the picture goes to: the data path with "ScreenShot.png" appended as it is.
    std::string picture_path() const;

private:
    Routine takeScreenShot();
};

}  // namespace lacq::game
