/*
 * Small value types for vectors, rotations, colours and rectangles, with the arithmetic the engine
 * needs. Angles are degrees at the interface and radians only inside the trigonometric calls. Quat
 * builds on the Vec3 helpers, and its rotation formulas expect unit length, which nothing here
 * restores after repeated products.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// Progress counters stop at the ends of int rather than wrapping round to the other sign.
constexpr int SaturatingAdd(int a, int b) {
    // Add in 64 bits, since overflow in int would be undefined: 2147483647 + 1 gives 2147483647.
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, -2147483647LL - 1, 2147483647LL));
}

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
};

inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }
inline Vec3 Normalize(Vec3 v) {
    float l = Length(v);
    // A vector too short to have a direction gives zero instead of a division by almost nothing.
    return l > 1e-8f ? v / l : Vec3{};
}
inline Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// t is not clamped: 1.5 goes half the distance past b.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 n = Normalize(axis);
        // A quaternion stores half the angle: 90 degrees about Y gives about (0, 0.707, 0, 0.707).
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Rotation about Z, then X, then Y, in degrees.
    static Quat Euler(float ex, float ey, float ez) {
        // The right-hand factor turns a vector first, so changing the order changes the result and
        // breaks EulerAngles.
        return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
    }
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Rotates without building a matrix; correct only for unit length. With 90 degrees about Y,
    // (0, 0, 1) becomes (1, 0, 0).
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    // The conjugate, which equals the inverse only while the quaternion has unit length.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    // Yaw of the rotation about the world up axis, in degrees (what the tower uses).
    float YawDegrees() const {
        // Turns the forward axis and measures it in the XZ plane, giving -180 to 180, unlike the 0
        // to 360 of EulerAngles.
        Vec3 f = (*this) * Vec3{0, 0, 1};
        return std::atan2(f.x, f.z) * kRad2Deg;
    }
    Vec3 EulerAngles() const;
    // Compares components exactly, so q and -q differ although they are the same rotation.
    bool operator==(const Quat&) const = default;
};

inline Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): Y(yaw) * X(pitch) * Z(roll).
    float sp = 2.0f * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin would return NaN.
    sp = std::clamp(sp, -1.0f, 1.0f);
    float pitch = std::asin(sp);
    // At a pitch of 90 degrees both arguments here and in the roll shrink towards zero: the two
    // turns share an axis and cannot be told apart.
    float yaw = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float roll = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    // Moves negative angles up a full turn, so -30 reads as 330.
    auto wrap = [](float d) { return d < 0 ? d + 360.0f : d; };
    return {wrap(pitch * kRad2Deg), wrap(yaw * kRad2Deg), wrap(roll * kRad2Deg)};
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const {
        // The far edges are excluded, so rectangles side by side never both claim a point: x 0
        // with width 10 holds 0 but not 10.
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

}  // namespace engine
