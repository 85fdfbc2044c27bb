#include "app/preview/DensityReduction.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace scope {
namespace {

// The cells [first, last) that target index i of `count` covers in `cells`.
struct Span {
    int first;
    int last;
};

Span covered(int i, int count, int cells)
{
    const int first = int(std::int64_t(i) * cells / count);
    const int last = int((std::int64_t(i + 1) * cells + count - 1) / count);
    return {first, std::max(last, first + 1)};
}

std::uint8_t alphaOf(std::uint32_t pixel) { return std::uint8_t(pixel >> 24); }

// Of the pixels at `pixels[first * stride]` ... the most opaque, the first of equals.
std::uint32_t mostOpaque(const std::uint32_t* pixels, Span span, std::ptrdiff_t stride)
{
    std::uint32_t best = pixels[span.first * stride];
    for (int k = span.first + 1; k < span.last; ++k) {
        const std::uint32_t pixel = pixels[k * stride];
        if (alphaOf(pixel) > alphaOf(best))
            best = pixel;
    }
    return best;
}

} // namespace

QImage reducedByMaximum(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    // ARGB32 keeps alpha in the top byte of each word, whatever the byte order.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    // Rows first: every source row reduced to the target's width; the most opaque of a block is the
    // most opaque of its rows' most opaque.
    std::vector<std::uint32_t> rows(std::size_t(size.width()) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            rows[std::size_t(y) * std::size_t(size.width()) + std::size_t(x)] =
                mostOpaque(line, covered(x, size.width(), width), 1);
    }
    QImage reduced(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(reduced.scanLine(y));
        const Span span = covered(y, size.height(), height);
        for (int x = 0; x < size.width(); ++x)
            line[x] = mostOpaque(rows.data() + x, span, size.width());
    }
    return reduced;
}

} // namespace scope
