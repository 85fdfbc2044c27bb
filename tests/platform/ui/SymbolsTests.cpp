/*
 * Renders the interface's symbols to pixels and inspects the result, since a missing or blank
 * picture would otherwise go unnoticed. The tests cover the full list of names, pixel density,
 * refused names and the tinting step alone, then the colour helpers that supply the tints. The
 * tests that make pixmaps or icons first call application(), because QPixmap needs a running
 * QApplication.
 */
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using namespace platform::ui;

QApplication& application() { return testing_support::widgetApplication(); }

// Every symbol the interface names.
const char* const kSymbols[] = {
    "align.horizontal.left",
    "aqi.medium",
    "arrow.2.squarepath",
    "arrow.counterclockwise",
    "arrow.counterclockwise.circle",
    "arrow.counterclockwise.circle.fill",
    "arrow.down",
    "arrow.down.right.and.arrow.up.left",
    "arrow.right.to.line",
    "arrow.up.left.and.arrow.down.right",
    "arrowtriangle.down.fill",
    "arrowtriangle.right.fill",
    "backward.fill",
    "camera.filters",
    "chart.bar.fill",
    "chart.bar.xaxis",
    "chart.xyaxis.line",
    "chevron.down",
    "chevron.right",
    "circle",
    "circle.dashed",
    "circle.dashed.rectangle",
    "circle.lefthalf.filled",
    "cloud.fill",
    "cube.transparent",
    "diamond",
    "diamond.fill",
    "eye",
    "eye.slash",
    "eyedropper",
    "eyedropper.full",
    "eyedropper.halffull",
    "face.smiling",
    "film",
    "film.stack",
    "flowchart",
    "folder",
    "folder.fill",
    "forward.fill",
    "info.circle",
    "link",
    "list.bullet.rectangle",
    "paintpalette",
    "pause.fill",
    "pencil.tip.crop.circle.badge.plus",
    "pentagon",
    "photo.stack",
    "play.fill",
    "plus",
    "plus.circle",
    "plus.diamond.fill",
    "plus.rectangle",
    "rectangle",
    "rectangle.dashed",
    "rectangle.inset.filled",
    "rectangle.portrait.and.arrow.right",
    "rectangle.split.2x1",
    "repeat",
    "scribble",
    "sidebar.right",
    "slider.horizontal.3",
    "smallcircle.filled.circle",
    "square.and.arrow.down",
    "square.bottomhalf.filled",
    "stop.fill",
    "thermometer.medium",
    "trash",
    "triangle",
    "waveform.path.ecg",
};

// Counts pixels more than about half opaque, so faint antialiased edges do not pass for ink.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

TEST(Symbols, EveryNamedSymbolDrawsInkInItsTint)
{
    application();
    const QColor tint = calibratedRGB(0.2, 0.8, 0.4);
    for (const char* name : kSymbols) {
        const QPixmap pixmap = symbolPixmap(name, 32, tint);
        ASSERT_FALSE(pixmap.isNull()) << name;
        // A fixed format with plain alpha lets the loops below read each pixel in the same way,
        // whatever format the pixmap uses.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(32, 32)) << name;
        const int ink = opaquePixels(image);
        EXPECT_GT(ink, 20) << name << " draws nearly nothing";
        // The limit is three quarters of the 1024 pixels, 768, which catches a symbol drawn as a
        // solid block.
        EXPECT_LT(ink, 32 * 32 * 3 / 4) << name << " is nearly a filled square";
        bool allTint = true;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(image.pixel(x, y)) == 255 && QColor(image.pixel(x, y)).rgb() != tint.rgb())
                    allTint = false;
        EXPECT_TRUE(allTint) << name;
        EXPECT_FALSE(symbolIcon(name).isNull()) << name;
    }
}

// 16 points at a ratio of 2.0 make 32 pixels a side, and the pixmap carries the ratio so that it
// is still laid out as 16 points.
TEST(Symbols, DenseScreensGetMorePixelsForTheSamePoints)
{
    application();
    const QPixmap pixmap = symbolPixmap("film", 16, Qt::white, 2.0);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
}

TEST(Symbols, UnknownOrUnsafeNamesHaveNoImage)
{
    application();
    // Several of these contain the valid name `film`, but a slash or dots around it must make all
    // three functions refuse it.
    for (const char* name : {"", "no.such.symbol", "../icons/film", "film/", ".hidden", "film.svg/..", "a b"}) {
        EXPECT_FALSE(hasSymbol(name)) << name;
        EXPECT_TRUE(symbolPixmap(name, 16, Qt::white).isNull()) << name;
        EXPECT_TRUE(symbolIcon(name).isNull()) << name;
    }
    // A known name with a size of zero also gives a null pixmap.
    EXPECT_TRUE(symbolPixmap("film", 0, Qt::white).isNull());
}

// The darkness of an opaque source pixel becomes the coverage of the tint: black takes the tint in
// full, white becomes transparent, and a pixel that was already transparent stays so.
TEST(Symbols, TintKeepsBlackWholeAndCutsWhiteOut)
{
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(255, 255, 255, 255));
    picture.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const QImage result = tinted(picture, QColor(10, 200, 30, 255));
    EXPECT_EQ(result.pixel(0, 0), qRgba(10, 200, 30, 255));
    EXPECT_EQ(qAlpha(result.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(result.pixel(2, 0)), 0);
    // The tint's own alpha carries over, so full coverage with a tint of 128 gives 128.
    const QImage half = tinted(picture, QColor(10, 200, 30, 128));
    EXPECT_EQ(qAlpha(half.pixel(0, 0)), 128);
}

TEST(Colors, CalibratedValuesAreExactAndClamped)
{
    EXPECT_EQ(calibratedWhite(0.075).rgb(), QColor::fromRgbF(0.075f, 0.075f, 0.075f).rgb());
    EXPECT_EQ(accentColor(), QColor::fromRgbF(0.49f, 0.78f, 0.70f));
    // Values are clamped to the range 0 to 1: 2.0 becomes 1, -1.0 becomes 0, and NaN counts as 0.
    EXPECT_EQ(calibratedRGB(2.0, -1.0, std::nan(""), 1.0), QColor::fromRgbF(1, 0, 0));
    // Hue is a circle, so 1.0 and 0.0 are the same red, and a third of the way round is pure
    // green.
    EXPECT_EQ(calibratedHSB(1.0, 1, 1).rgb(), calibratedHSB(0.0, 1, 1).rgb());
    EXPECT_EQ(calibratedHSB(1.0 / 3.0, 1, 1).rgb(), QColor(0, 255, 0).rgb());
}

} // namespace
