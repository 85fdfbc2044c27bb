/*
 * Evaluates a 3D lattice at arbitrary colours by trilinear or tetrahedral interpolation. The
 * double forms let cell() find the enclosing cell and the fractions inside it, then blend its
 * corners, reached by offsets from the origin entry. The span forms pass the same lattice, padded
 * to four floats a texel, to a sampler chosen for the processor. Both lookups in double depend on
 * the scale and strides that the constructor derives once the size and value count have been
 * checked.
 */
#include "core/model/CubeLUT.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/model/CubeLUTFloat.hpp"

CubeLUT::CubeLUT(int size, const Vec3& domainMin, const Vec3& domainMax, std::vector<float> values)
    : m_size(size), m_domainMin(domainMin), m_domainMax(domainMax), m_values(std::move(values))
{
    // Two points are the least that form a cell; axis() relies on this when it subtracts 2 from
    // the size.
    if (size < minSize || size > maxSize)
        throw std::invalid_argument("CubeLUT size out of range");
    const size_t n = size_t(size);
    if (m_values.size() != n * n * n * 3)
        throw std::invalid_argument("CubeLUT values do not match its size");
    // With 33 points over a domain of 0 to 1 the scale is 32, so an input of 0.5 lands on lattice
    // coordinate 16.
    for (int c = 0; c < 3; ++c)
        m_scale[size_t(c)] = double(size - 1) / (m_domainMax[size_t(c)] - m_domainMin[size_t(c)]);
    m_strideG = 3 * n;
    m_strideB = 3 * n * n;
}

const std::vector<float>& CubeLUT::texels() const
{
    // Simultaneous first callers wait until one of them has filled the table, so the returned
    // reference is to finished data.
    std::call_once(m_texels->once, [&] {
        const size_t points = m_values.size() / 3;
        m_texels->values.assign(4 * points, 0.0f);
        for (size_t i = 0; i < points; ++i)
            std::copy_n(m_values.data() + 3 * i, 3, m_texels->values.data() + 4 * i);
    });
    return m_texels->values;
}

// Lattice coordinate of one channel: the cell index goes to index, the fraction is returned.
double CubeLUT::axis(double x, int channel, size_t& index) const
{
    const size_t c = size_t(channel);
    const double top = double(m_size - 1);
    double s = (x - m_domainMin[c]) * m_scale[c];
    // Not-a-number counts as the bottom of the domain.
    if (!(s > 0.0))
        s = 0.0;
    if (s > top)
        s = top;
    // The last cell starts at size - 2, which keeps the upper neighbour inside the table. With 33
    // points, the top coordinate 32 gives cell 31 and fraction 1, not cell 32.
    const size_t cellIndex = std::min(size_t(m_size - 2), size_t(s));
    index = cellIndex;
    return s - double(cellIndex);
}

CubeLUT::Cell CubeLUT::cell(const RGB& rgb) const
{
    size_t ir = 0;
    size_t ig = 0;
    size_t ib = 0;
    Cell result;
    result.fr = axis(rgb.x, 0, ir);
    result.fg = axis(rgb.y, 1, ig);
    result.fb = axis(rgb.z, 2, ib);
    result.origin = 3 * ir + ig * m_strideG + ib * m_strideB;
    return result;
}

namespace {

RGB lerp(const RGB& a, const RGB& b, double f) { return a + (b - a) * f; }

RGB at(const float* p) { return {double(p[0]), double(p[1]), double(p[2])}; }

} // namespace

RGB CubeLUT::sample(const RGB& rgb) const
{
    const Cell c = cell(rgb);
    const float* base = m_values.data() + c.origin;
    const size_t r = 3;
    const size_t g = m_strideG;
    const size_t b = m_strideB;
    // Red is blended first along four edges, then green, then blue. The two digits in each name
    // are the green and blue corner.
    const RGB c00 = lerp(at(base), at(base + r), c.fr);
    const RGB c10 = lerp(at(base + g), at(base + g + r), c.fr);
    const RGB c01 = lerp(at(base + b), at(base + b + r), c.fr);
    const RGB c11 = lerp(at(base + b + g), at(base + b + g + r), c.fr);
    return lerp(lerp(c00, c10, c.fg), lerp(c01, c11, c.fg), c.fb);
}

// Walks from the cell's origin to the opposite corner along three edges, the axis with the largest
// fraction first, so four corners are read instead of eight.
RGB CubeLUT::sampleTetrahedral(const RGB& rgb) const
{
    const Cell c = cell(rgb);
    const float* base = m_values.data() + c.origin;
    const size_t r = 3;
    const size_t g = m_strideG;
    const size_t b = m_strideB;
    const double fr = c.fr;
    const double fg = c.fg;
    const double fb = c.fb;
    const RGB c000 = at(base);
    const RGB c111 = at(base + r + g + b);

    // The tetrahedron is chosen in the order of the comparisons, ties included.
    double wa = 0.0;
    double wb = 0.0;
    double wc = 0.0;
    size_t offsetA = 0;
    size_t offsetB = 0;
    if (fg < fr) {
        if (fg > fb) {
            wa = fr, offsetA = r, wb = fg, offsetB = r + g, wc = fb;
        } else if (fr > fb) {
            wa = fr, offsetA = r, wb = fb, offsetB = r + b, wc = fg;
        } else {
            wa = fb, offsetA = b, wb = fr, offsetB = r + b, wc = fg;
        }
    } else {
        if (fg < fb) {
            wa = fb, offsetA = b, wb = fg, offsetB = g + b, wc = fr;
        } else if (fr < fb) {
            wa = fg, offsetA = g, wb = fb, offsetB = g + b, wc = fr;
        } else {
            wa = fg, offsetA = g, wb = fr, offsetB = r + g, wc = fb;
        }
    }
    const RGB cA = at(base + offsetA);
    const RGB cB = at(base + offsetB);
    // For fractions 0.5, 0.25 and 0.1 in red, green and blue, the walk goes through r and r + g,
    // and the corners weigh 0.5, 0.25, 0.15 and 0.1, which add up to 1.
    return c000 + wa * (cA - c000) + wb * (cB - cA) + wc * (c111 - cB);
}

void CubeLUT::sampleFloats(std::span<const float> rgb, std::span<float> out, bool tetrahedral) const
{
    if (rgb.size() % 3 != 0 || out.size() != rgb.size())
        throw std::invalid_argument("CubeLUT sampling needs whole triples and as many results");
    const auto domain = [](const Vec3& v) { return std::array<float, 3>{float(v.x), float(v.y), float(v.z)}; };
    const std::array<float, 3> lo = domain(m_domainMin);
    const std::array<float, 3> hi = domain(m_domainMax);
    const cube_lut_float::Lattice lattice{texels().data(), m_size, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
    // Chosen on the first call and kept for every LUT in the process.
    static const cube_lut_float::Sampler sampler = cube_lut_float::bestSampler();
    sampler(lattice, tetrahedral, rgb.data(), out.data(), rgb.size() / 3);
}

void CubeLUT::sample(std::span<const float> rgb, std::span<float> out) const { sampleFloats(rgb, out, false); }

void CubeLUT::sampleTetrahedral(std::span<const float> rgb, std::span<float> out) const
{
    sampleFloats(rgb, out, true);
}
