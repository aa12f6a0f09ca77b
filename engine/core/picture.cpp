/*
 * Fits the shape by keeping the window's full extent on one axis and shrinking the other, then
 * centres the result.
 */
#include "engine/core/picture.h"

#include <algorithm>
#include <cmath>

namespace lacq {

PictureFrame PictureFrame::fit(int window_width, int window_height, Vec2 shape) {
    PictureFrame f;
    f.window_width = std::max(0, window_width);
    f.window_height = std::max(0, window_height);
    f.width = f.window_width;
    f.height = f.window_height;
    if (shape.x <= 0 || shape.y <= 0 || f.window_width == 0 || f.window_height == 0) return f;
    auto w = static_cast<float>(f.window_width), h = static_cast<float>(f.window_height);
    // Compares w / h with shape.x / shape.y by cross-multiplying. A 1920 x 1080 window with shape
    // 9:16 gives 30720 > 9720, so the width becomes 607.5, rounded to 608.
    if (w * shape.y > h * shape.x) {
        // Wider than the picture: bars left and right.
        f.width = std::clamp(static_cast<int>(std::lround(h * shape.x / shape.y)), 1, f.window_width);
    } else {
        // Taller: bars above and below.
        f.height = std::clamp(static_cast<int>(std::lround(w * shape.y / shape.x)), 1, f.window_height);
    }
    // Integer halving puts an odd spare pixel on the far side; the example gets x = 656.
    f.x = (f.window_width - f.width) / 2;
    f.y = (f.window_height - f.height) / 2;
    return f;
}

}  // namespace lacq
