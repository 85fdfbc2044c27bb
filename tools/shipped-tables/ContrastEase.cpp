/*
 * Samples the inverse contrast ease into a table of float curves, then flattens that table, curve
 * after curve, into the bytes of the resource.
 */
#include "tools/shipped-tables/ContrastEase.hpp"

#include <bit>
#include <cstdint>

namespace shipped_tables {

namespace {

constexpr int kLast = ContrastShapes::samples - 1;
// Contrast of curve pair g is 1 + g x kContrastStep.
constexpr double kContrastStep = 0.1;

} // namespace

double contrastResponse(double contrast, double u) { return contrast * u / (1.0 + (contrast - 1.0) * u); }

double contrastCurve(double contrast, double x) { return x / (contrast - (contrast - 1.0) * x); }

ContrastShapes contrastShapes()
{
    ContrastShapes shapes;
    for (int k = 0; k < ContrastShapes::count; ++k) {
        // Integer division gives both curves of a pair the same contrast: k = 6 and k = 7 both
        // yield 1.3.
        const double contrast = 1.0 + (k / 2) * kContrastStep;
        for (int j = 0; j <= kLast; ++j)
            shapes.curves[size_t(k)][size_t(j)] = float(contrastCurve(contrast, double(j) / kLast));
    }
    return shapes;
}

std::string contrastShapesBytes()
{
    std::string bytes;
    bytes.reserve(ContrastShapes::byteCount);
    for (const ContrastShapes::Curve& curve : contrastShapes().curves)
        for (const float v : curve) {
            // Shifting the bit pattern, rather than copying memory, keeps the low byte first on
            // any host.
            const auto bits = std::bit_cast<std::uint32_t>(v);
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(char((bits >> shift) & 0xff));
        }
    return bytes;
}

} // namespace shipped_tables
