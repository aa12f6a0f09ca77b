/*
 * Provides plain value types whose operators return new values, so nothing here shares state.
 * Matrices multiply column vectors: a transform is built by the static factories, combined with
 * operator*, and applied by transform_point, with the rightmost factor acting first. The factories
 * start from the identity that a default Mat4 holds and overwrite only the entries they need.
 */
#pragma once
// Small value types for a 2D engine that keeps a z coordinate: vectors, a column-major 4x4
// matrix (the layout GL expects) and rectangles. Angles are in degrees at the API.

#include <algorithm>
#include <array>
#include <cmath>

namespace lacq {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    // Spares the square root, enough for comparing distances when the other side is squared too.
    constexpr float sqr_length() const { return x * x + y * y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

struct Color {
    // A default colour is opaque white, unlike the vectors, which start at zero.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// x, y is the lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr bool contains(Vec2 p) const {
        // The right and top edges are excluded, so rectangles side by side don't both claim a
        // point on their shared edge. With x = 0 and width = 10, x = 0 is inside and x = 10 is
        // not.
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Column-major: m[column * 4 + row].
struct Mat4 {
    // The identity reads the same by rows or by columns, so the layout doesn't show here.
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 identity() { return {}; }
    // Arguments come row first though storage runs by column: at(0, 3) is m[12]. Indices must be 0
    // to 3, as nothing checks them.
    constexpr float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
    constexpr float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }

    static Mat4 translation(Vec3 t) {
        Mat4 r;
        // The offset sits in the last column, where transform_point adds it unscaled.
        r.at(0, 3) = t.x;
        r.at(1, 3) = t.y;
        r.at(2, 3) = t.z;
        return r;
    }
    static Mat4 scale(Vec3 s) {
        Mat4 r;
        r.at(0, 0) = s.x;
        r.at(1, 1) = s.y;
        r.at(2, 2) = s.z;
        return r;
    }
    static Mat4 rotation_z(float degrees) {
        Mat4 r;
        float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
        r.at(0, 0) = c;
        // With the minus sign here, positive angles turn counter-clockwise when y points up: 90
        // degrees takes (1, 0) to about (0, 1).
        r.at(0, 1) = -s;
        r.at(1, 0) = s;
        r.at(1, 1) = c;
        return r;
    }
    // Maps (left, bottom)-(right, top) onto clip space, z in [near, far] onto [-1, 1].
    static Mat4 ortho(float left, float right, float bottom, float top, float near_z = -1.0f,
                      float far_z = 1.0f) {
        Mat4 r;
        // Each pair of bounds must differ, since their difference is a divisor. With left = 0 and
        // right = 1080, x = 1080 gives 2 - 1 = 1 and x = 0 gives -1.
        r.at(0, 0) = 2.0f / (right - left);
        r.at(1, 1) = 2.0f / (top - bottom);
        // The negative sign follows glOrtho: z = -near_z lands on -1 and z = -far_z on 1. The
        // default bounds therefore just flip z.
        r.at(2, 2) = -2.0f / (far_z - near_z);
        r.at(0, 3) = -(right + left) / (right - left);
        r.at(1, 3) = -(top + bottom) / (top - bottom);
        r.at(2, 3) = -(far_z + near_z) / (far_z - near_z);
        return r;
    }

    // The right operand applies first: translation({10, 0, 0}) * scale({2, 2, 2}) takes x = 3 to
    // 16, while the reverse order gives 26.
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
                r.at(row, col) = sum;
            }
        return r;
    }
    Vec3 transform_point(Vec3 p) const {
        float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        Vec3 r{at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
               at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
               at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
        // Affine matrices give w = 1 and skip the division. A w of zero has no finite point, so
        // the undivided coordinates are returned.
        if (w != 0.0f && w != 1.0f) r = r * (1.0f / w);
        return r;
    }
    Mat4 inverse() const;
};

}  // namespace lacq
