#pragma once
// A density image drawn smaller than it was made: every pixel shown takes, of the cells it covers,
// the one of most opacity. Smoothing would take their mean, and a patch that fills one cell of the
// vectorscope, as a flat colour does, would fade to a few per cent of its opacity.

#include <QImage>
#include <QSize>

namespace scope {

// `image` (premultiplied RGBA) at `size` pixels: each the most opaque of the cells it covers, at
// least one. An empty size or image gives the empty image.
QImage reducedByMaximum(const QImage& image, QSize size);

} // namespace scope
