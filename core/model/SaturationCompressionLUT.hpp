#pragma once
// ResolveGamutLUT: the bundle table "SaturationCompression65.bin", a 65-point 3D LUT from
// DaVinci Intermediate code values of DaVinci Wide Gamut to Rec.709 OETF-encoded values that
// stands for the "Quorin Pro" tone curve plus gamut compression. Without it the gamut-LUT path of
// a colour-space transform is never taken, a legal state.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/model/Vec3.hpp"

namespace ResolveGamutLUT {

inline constexpr int size = 65;
// 65^3 grid points of three little-endian unsigned 16-bit integers, red fastest, no header.
inline constexpr std::size_t valueCount = std::size_t(size) * size * size * 3;
inline constexpr std::size_t byteCount = valueCount * 2;
inline constexpr const char* resourceName = "SaturationCompression65.bin";

// Values in [0, 1]; grid point (r, g, b) starts at ((b * 65 + g) * 65 + r) * 3.
using Table = std::vector<float>;

// The table in a file of exactly the format; nothing when missing, unreadable or of another length.
std::optional<Table> load(const std::filesystem::path& file);
// The bundled table, read once on first use.
const std::optional<Table>& values();

// Tetrahedral interpolation of the bundled table; the input unchanged without one.
RGB sample(const RGB& rgb);
// The same on a given table of valueCount values.
RGB sample(const Table& table, const RGB& rgb);

// The Rec.709 OETF, and its inverse.
double oetf(double x);
double inverseOETF(double x);

namespace detail {

// The tetrahedron of a cell that a point with the given fractions lies in: its four corners as
// offsets (0 or 1 per channel) from the cell's origin, and their interpolation weights.
struct Tetrahedron {
    std::array<std::array<int, 3>, 4> corners{};
    std::array<double, 4> weights{};
};
Tetrahedron tetrahedron(double dr, double dg, double db);

} // namespace detail

} // namespace ResolveGamutLUT
