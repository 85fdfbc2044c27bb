/*
 * Holds a small constexpr matrix type stored row by row, with builders, access, transpose,
 * determinant, inverse and products. A default-constructed matrix is the identity, and the
 * builders overwrite all nine entries of such a matrix. Products follow the column-vector
 * convention, so in a * b the matrix b acts first.
 */
#pragma once
// A 3x3 matrix of 64-bit floats that multiplies column vectors (y = M x).

#include <array>

#include "core/model/Vec3.hpp"

struct Mat3 {
    // m[row][column]
    std::array<std::array<double, 3>, 3> m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

    static constexpr Mat3 identity() { return {}; }
    static constexpr Mat3 rows(const Vec3& r0, const Vec3& r1, const Vec3& r2)
    {
        Mat3 r;
        r.m = {{{r0.x, r0.y, r0.z}, {r1.x, r1.y, r1.z}, {r2.x, r2.y, r2.z}}};
        return r;
    }
    // The vectors are laid down the columns, so column(0) of the result is c0; this is the
    // transpose of what rows gives for the same vectors.
    static constexpr Mat3 columns(const Vec3& c0, const Vec3& c1, const Vec3& c2)
    {
        Mat3 r;
        r.m = {{{c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}}};
        return r;
    }
    static constexpr Mat3 diagonal(const Vec3& d)
    {
        Mat3 r;
        r.m = {{{d.x, 0, 0}, {0, d.y, 0}, {0, 0, d.z}}};
        return r;
    }

    constexpr Vec3 row(size_t i) const { return {m[i][0], m[i][1], m[i][2]}; }
    constexpr Vec3 column(size_t j) const { return {m[0][j], m[1][j], m[2][j]}; }
    // Indices are not checked and must be 0 to 2.
    constexpr double operator()(size_t row, size_t column) const { return m[row][column]; }
    constexpr double& operator()(size_t row, size_t column) { return m[row][column]; }

    // Reads each row and stores it as a column.
    constexpr Mat3 transposed() const { return columns(row(0), row(1), row(2)); }
    constexpr double determinant() const
    {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }
    // The inverse by cofactors; a singular matrix gives non-finite entries.
    constexpr Mat3 inverse() const
    {
        // The entries below are cofactors in transposed position, each divided by this
        // determinant. For diagonal(2, 4, 5) it is 40, and the first entry is 4 * 5 / 40 = 0.5. In
        // a constant expression a zero determinant does not compile.
        const double d = determinant();
        Mat3 r;
        r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
        r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / d;
        r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
        r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
        r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
        r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
        r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
        r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
        r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
        return r;
    }

    // Compares entries exactly, so a matrix times its inverse may differ from identity() by
    // rounding.
    friend constexpr bool operator==(const Mat3&, const Mat3&) = default;
};

constexpr Vec3 operator*(const Mat3& a, const Vec3& v)
{
    return {dot(a.row(0), v), dot(a.row(1), v), dot(a.row(2), v)};
}

// (a * b) * v equals a * (b * v) up to rounding; swapping the operands changes the result in
// general.
constexpr Mat3 operator*(const Mat3& a, const Mat3& b)
{
    Mat3 r;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}
