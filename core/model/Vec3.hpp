#pragma once
// A triple of 64-bit floats: an RGB colour, an XYZ colour or a column of a matrix.

#include <cmath>
#include <cstddef>

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) { }
    static constexpr Vec3 splat(double s) { return {s, s, s}; }

    constexpr double& operator[](size_t i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr double operator[](size_t i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vec3& operator+=(const Vec3& o)
    {
        x += o.x, y += o.y, z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(const Vec3& o)
    {
        x -= o.x, y -= o.y, z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(const Vec3& o)
    {
        x *= o.x, y *= o.y, z *= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(double s)
    {
        x *= s, y *= s, z *= s;
        return *this;
    }
    constexpr Vec3& operator/=(double s)
    {
        x /= s, y /= s, z /= s;
        return *this;
    }

    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};

// RGB values are Vec3 with r, g, b in x, y, z.
using RGB = Vec3;

constexpr Vec3 operator+(Vec3 a, const Vec3& b) { return a += b; }
constexpr Vec3 operator-(Vec3 a, const Vec3& b) { return a -= b; }
constexpr Vec3 operator*(Vec3 a, const Vec3& b) { return a *= b; }
constexpr Vec3 operator/(const Vec3& a, const Vec3& b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
constexpr Vec3 operator*(Vec3 a, double s) { return a *= s; }
constexpr Vec3 operator*(double s, Vec3 a) { return a *= s; }
constexpr Vec3 operator/(Vec3 a, double s) { return a /= s; }
constexpr Vec3 operator+(Vec3 a, double s) { return {a.x + s, a.y + s, a.z + s}; }
constexpr Vec3 operator-(Vec3 a, double s) { return {a.x - s, a.y - s, a.z - s}; }
constexpr Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }

constexpr double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Rec.709 luma weights, shared by the primaries' master channel, the curves' luma, the hue
// curves' colour model and the spatial corrections.
inline constexpr Vec3 kRec709Luma{0.2126, 0.7152, 0.0722};
constexpr double luma(const Vec3& rgb) { return dot(rgb, kRec709Luma); }
