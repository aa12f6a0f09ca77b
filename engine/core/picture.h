#pragma once
// The picture the game draws and where it sits in the window.
//
// The game is drawn for one shape (9:16, the 1080 x 1920 reference layout) whatever the shape of
// the window: the picture is the largest rectangle of that shape centred in the window, and the
// bars beside it (pillarbox or letterbox) belong to no one. Everything that speaks of "the
// screen" inside the game — the overlay canvases' pixels, cameras drawing to the screen, touch
// and pointer points, screen captures — speaks of the picture; only the window's own edge (SDL
// events, the driver's window points) speaks of the window, and this is the one conversion
// between the two.
//
// Coordinates: window points have their origin at the window's top-left corner, as SDL reports
// them; screen points have theirs at the picture's lower-left corner, y upwards.

#include "engine/core/math.h"

namespace lacq {

struct PictureFrame {
    int window_width = 0;
    int window_height = 0;
    // The picture in window pixels: (x, y) is its lower-left corner, counted from the window's
    // lower-left corner (the way GL's viewport counts).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // The largest picture of the proportions of `shape` centred in a window of that size. A
    // shape with a side of zero (or less) means the picture is the whole window.
    static PictureFrame fit(int window_width, int window_height, Vec2 shape = {});

    // A window point as a screen point of the picture. Points in the bars lie outside the
    // picture (negative, or past its width or height).
    Vec2 window_to_screen(Vec2 window_point) const {
        return {window_point.x - static_cast<float>(x),
                static_cast<float>(window_height - y) - window_point.y};
    }
    // A screen point of the picture as a window point.
    Vec2 screen_to_window(Vec2 screen_point) const {
        return {screen_point.x + static_cast<float>(x),
                static_cast<float>(window_height - y) - screen_point.y};
    }
    // The picture as a rectangle of window points (x, y its top-left corner).
    Rect window_rect() const {
        return {static_cast<float>(x), static_cast<float>(window_height - y - height), static_cast<float>(width),
                static_cast<float>(height)};
    }
    bool fills_window() const { return width == window_width && height == window_height; }

    constexpr bool operator==(const PictureFrame&) const = default;
};

}  // namespace lacq
