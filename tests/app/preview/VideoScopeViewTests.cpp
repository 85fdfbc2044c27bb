/*
 * Paints scope views without showing them and checks chosen pixels of the result, along with the
 * accessible texts, the conversion of bitmaps and the reduction of density images. A typical test
 * sets a mode, hands over flat or generated images, lets the fixture size and paint the view, then
 * samples places worked out from the view's margins. The mode is set before the images because a
 * change of mode drops them. The sampled positions are written as plain numbers, so a change to
 * the margins of the view has to be carried over here too.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "app/preview/DensityReduction.hpp"
#include "app/preview/ScopeGeometry.hpp"
#include "app/preview/VideoScopeView.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using preview::VideoScope;

// The background: calibrated white 0.06.
const QColor kBackground = QColor::fromRgbF(0.06f, 0.06f, 0.06f);

struct ScopeViewTest : testing::Test {
    // Qt needs its application object before the first widget is built, so this runs ahead of each
    // fixture test. The density reduction test further down handles plain QImage pixels and does
    // without it.
    void SetUp() override { testing_support::widgetApplication(); }

    // grab() paints the view at the given size without a window on screen. The tests' positions
    // are pixels of that picture, so they count on a device pixel ratio of 1. The shared RGB32
    // format lets whole pictures be compared with ==.
    static QImage drawn(VideoScopeView& view, QSize size)
    {
        view.resize(size);
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Compares the three channels one by one and ignores alpha. The background is 15 per channel
    // (0.06 * 255 = 15.3), so by default 9 to 21 passes for it.
    static bool near(const QColor& a, const QColor& b, int tolerance = 6)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
            std::abs(a.blue() - b.blue()) <= tolerance;
    }
    // Uses a tolerance of 2 rather than the default 6 so that a faint line counts too; each
    // comparison adds 0 or 1.
    static int differentPixels(const QImage& picture, const QColor& from)
    {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += !near(picture.pixelColor(x, y), from, 2);
        return count;
    }
    // A density image of one colour.
    static QImage flat(QColor color, QSize size = {64, 64})
    {
        QImage image(size, QImage::Format_RGBA8888_Premultiplied);
        image.fill(color);
        return image;
    }
};

TEST_F(ScopeViewTest, ModesFollowInTheSpokenLabelAndForgetTheImages)
{
    VideoScopeView view;
    EXPECT_EQ(view.accessibleName(), "Luma Waveform");
    EXPECT_EQ(view.accessibleDescription(), "No Signal");
    preview::ScopeTrace trace;
    trace.lowBin = 0;
    trace.highBin = 512;
    view.show(trace, {flat(Qt::white)});
    EXPECT_EQ(view.accessibleDescription(), "0 a 100 percent");
    // Images made for one mode do not fit another, so the switch has to empty them and return the
    // description to its state before the first show().
    view.setMode(VideoScope::vectorscope);
    EXPECT_EQ(view.accessibleName(), "Vectorscope");
    EXPECT_EQ(view.accessibleDescription(), "No Signal");
    EXPECT_TRUE(view.densityImages().empty());
}

TEST_F(ScopeViewTest, TooSmallViewsDrawOnlyTheirBackground)
{
    // These sizes leave nothing once the margins are taken off. The waveform loses 31 + 9 = 40 in
    // width and 24 + 13 = 37 in height, the histogram 12 + 22 = 34 in height. A width of 20 cannot
    // hold the vectorscope's margins.
    const std::vector<std::pair<VideoScope, QSize>> cases{{VideoScope::waveform, {40, 200}},
                                                          {VideoScope::waveform, {300, 37}},
                                                          {VideoScope::parade, {40, 200}},
                                                          {VideoScope::histogram, {300, 34}},
                                                          {VideoScope::vectorscope, {20, 300}}};
    for (const auto& [mode, size] : cases) {
        VideoScopeView view;
        view.setMode(mode);
        // The red image makes the test sharper: if it were painted in spite of the size, it would
        // stand out from the grey.
        view.show(std::nullopt, {flat(Qt::red)});
        EXPECT_EQ(differentPixels(drawn(view, size), kBackground), 0) << int(mode) << " " << size.width();
    }
}

TEST_F(ScopeViewTest, TheWaveformDrawsItsScaleAndItsImageIntoTheGraticule)
{
    VideoScopeView view;
    // Area: x 31...391, y 24...224 in a 400 x 237 view.
    QImage picture = drawn(view, {400, 237});
    EXPECT_TRUE(near(picture.pixelColor(5, 5), kBackground));
    // The 50 % line lies halfway down the area, at 24 + 200 / 2 = 124. The background is neutral,
    // with red equal to blue, so a surplus of red shows that a tinted line was drawn there.
    const QColor line = picture.pixelColor(200, 124);
    EXPECT_GT(line.red(), line.blue() + 4) << "the 50 % line in the graticule colour";
    EXPECT_GT(line.red(), kBackground.red() + 6);
    EXPECT_TRUE(near(picture.pixelColor(200, 130), kBackground, 8)) << "between the lines";

    // Images are drawn without a trace too. The sample at x = 20 lies left of the box, which
    // starts at 31.
    view.show(std::nullopt, {flat(QColor(0, 255, 0))});
    picture = drawn(view, {400, 237});
    EXPECT_TRUE(near(picture.pixelColor(200, 130), QColor(0, 255, 0)));
    EXPECT_TRUE(near(picture.pixelColor(20, 130), kBackground)) << "the image stays in its box";
}

// A trace made at another size than its box's pixels, until the render at the box's size is in:
// reduced, each pixel shown keeps the most opaque texel under it, where smooth sampling would let
// most lines of one texel fall between its samples.
TEST_F(ScopeViewTest, ATraceLargerThanItsBoxKeepsEveryLineOfOneTexel)
{
    // The box of a 537 x 224 view is x 31...528, y 24...211; the trace is 2.4 and 4.7 times larger.
    const QRect box(31, 24, 497, 187);
    // One texel row covers about a fifth of a shown row (187 / 886 = 0.21). Averaged with the dark
    // background it would come to roughly 66, far below the 200 that counts as lit further down.
    QImage trace(1200, 886, QImage::Format_RGBA8888_Premultiplied);
    trace.fill(Qt::transparent);
    // Levels count from the bottom and rows from the top, hence 1 - level. For 0.21 the texel row
    // is int(0.79 * 886) = 699, and the row looked for in the picture is 24 + int(0.79 * 187) =
    // 171.
    const std::array<double, 6> levels{0.21, 0.72, 0.07, 0.93, 0.28, 0.79};
    for (const double level : levels)
        for (int x = 0; x < trace.width(); ++x)
            trace.setPixelColor(x, int((1 - level) * trace.height()), Qt::white);
    // The jump from 28 to 79 % in one texel column.
    for (int y = int(0.21 * trace.height()); y < int(0.72 * trace.height()); ++y)
        trace.setPixelColor(600, y, Qt::white);
    VideoScopeView view;
    view.show(std::nullopt, {trace});
    const QImage picture = drawn(view, {537, 224});
    // Lit: white within a pixel of the place.
    const auto lit = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (picture.pixelColor(x + dx, y + dy).red() > 200)
                    return true;
        return false;
    };
    for (const double level : levels) {
        const int y = box.top() + int((1 - level) * box.height());
        int dark = 0;
        // The outermost columns are left out so that the search one pixel around stays inside the
        // box. QRect::right() is the last column itself, 527 here, so x runs from 32 to 526.
        for (int x = box.left() + 1; x < box.right(); ++x)
            dark += !lit(x, y);
        EXPECT_EQ(dark, 0) << "level " << level;
    }
    // Texel column 600 lands at 31 + 600 * 497 / 1200 = 31 + 248 = 279.
    const int x = box.left() + 600 * box.width() / trace.width();
    int dark = 0;
    // The range is 0.01, about two pixels, shorter at each end than the drawn 0.21 to 0.72, so
    // rounding at the ends of the jump cannot fail the test.
    for (int y = box.top() + int(0.22 * box.height()); y < box.top() + int(0.71 * box.height()); ++y)
        dark += !lit(x, y);
    EXPECT_EQ(dark, 0) << "the jump";
}

TEST_F(ScopeViewTest, TheParadeDrawsItsThreeImagesIntoThreeBoxes)
{
    VideoScopeView view;
    view.setMode(VideoScope::parade);
    view.show(std::nullopt, {flat(Qt::red), flat(Qt::green), flat(Qt::blue)});
    // Area 31...347 wide 316: boxes of 100 at 31, 139, 247.
    const QImage picture = drawn(view, {356, 237});
    // Two gaps of 8 leave 316 - 16 = 300 for the boxes, which therefore end at 131, 239 and 347.
    // The samples lie near their middles, and x = 135 lies in the first gap.
    EXPECT_TRUE(near(picture.pixelColor(80, 150), QColor(255, 0, 0)));
    EXPECT_TRUE(near(picture.pixelColor(190, 150), QColor(0, 255, 0)));
    EXPECT_TRUE(near(picture.pixelColor(300, 150), QColor(0, 0, 255)));
    EXPECT_TRUE(near(picture.pixelColor(135, 150), kBackground)) << "the gap between boxes";
}

TEST_F(ScopeViewTest, TheVectorscopeDrawsItsDiscRingAndImage)
{
    VideoScopeView view;
    view.setMode(VideoScope::vectorscope);
    // Square 400 at (62, 12), centre (262, 212), radius 200.
    QImage picture = drawn(view, {524, 424});
    // This point is about 151 from the centre, well inside the radius of 200; the next one is 206
    // away, just outside it. The disc is 31 per channel and the rim 41, so a tolerance of 3 keeps
    // them apart.
    EXPECT_TRUE(near(picture.pixelColor(262 - 150, 212 + 20), QColor::fromRgbF(0.12f, 0.12f, 0.12f), 3));
    EXPECT_TRUE(near(picture.pixelColor(56, 212), QColor::fromRgbF(0.16f, 0.16f, 0.16f), 3)) << "the outer rim";
    // The ring at 0 degrees takes the colour of Cb 0.45, Cr 0: towards blue.
    const QColor ring = picture.pixelColor(262 + 202, 212 + 3);
    EXPECT_GT(ring.blue(), ring.red());
    view.show(std::nullopt, {flat(QColor(255, 0, 255))});
    picture = drawn(view, {524, 424});
    EXPECT_TRUE(near(picture.pixelColor(262 - 150, 212 + 20), QColor(255, 0, 255)));
}

TEST_F(ScopeViewTest, TheHistogramDrawsItsCurvesUnlessEveryPixelIsAtTheEnds)
{
    VideoScopeView view;
    view.setMode(VideoScope::histogram);
    // The curves' height is measured against the highest count between the two end bins. With the
    // whole count in bin 0 that peak is 0, and no curve is drawn.
    preview::CurveHistogram black;
    black.luma[0] = 5000;
    black.bins[0][0] = black.bins[1][0] = black.bins[2][0] = 5000;
    view.setHistogram(black);
    const QImage withoutCurves = drawn(view, {400, 234});
    // The same view at the same size without a histogram serves as the reference, so the two
    // pictures must agree in each pixel.
    view.setHistogram(std::nullopt);
    EXPECT_EQ(withoutCurves, drawn(view, {400, 234})) << "peak 0: nothing more than the grid";

    preview::CurveHistogram mid;
    mid.luma[128] = 100;
    mid.bins[0][128] = 100;
    view.setHistogram(mid);
    const QImage picture = drawn(view, {400, 234});
    // Area x 31...391, y 12...212: bin 128 lies at x = 31 + 128/255 * 360.
    const int x = 31 + int(128.0 / 255 * 360);
    // Bin 128 lands at x = 31 + 180 = 211. Row 100 is above the middle of the area, so a fill
    // there needs a tall curve. The other sample, x = 100, belongs to about bin 49, which is
    // empty.
    const QColor filled = picture.pixelColor(x, 100);
    EXPECT_GT(filled.red(), 60) << "the luma area reaches the top at its peak";
    EXPECT_TRUE(near(picture.pixelColor(100, 100), kBackground, 10));
}

TEST_F(ScopeViewTest, TenBitRedrawsTheScaleWithoutNewImages)
{
    VideoScopeView view;
    const QImage percent = drawn(view, {400, 237});
    // No show() comes between the two pictures, so the change of style alone has to alter what is
    // painted.
    view.setStyle({false, true, false});
    EXPECT_NE(percent, drawn(view, {400, 237}));
}

TEST_F(ScopeViewTest, BitmapsBecomeImagesOnlyWhenComplete)
{
    // A pixel takes four bytes, so 2 x 1 needs 8. After pop_back() only 7 are left, and the result
    // must be a null image rather than one that reads past the data.
    preview::Bitmap bitmap{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    const QImage image = VideoScopeView::toImage(bitmap);
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 0, 255));
    bitmap.bytes.pop_back();
    EXPECT_TRUE(VideoScopeView::toImage(bitmap).isNull());
}

// A picture of the six 75 % colour bars records six flat patches, each in one cell of the 513 x 513
// density image; drawn at the dock's size and at the floating panel's, each bar's patch still shows
// at its target with nearly its whole opacity, not averaged into the disc around it.
TEST_F(ScopeViewTest, EveryBarOfAColourBarsPictureShowsAtItsTargetDockedAndFloating)
{
    const std::array<std::array<double, 3>, 6> bars{
        {{0.75, 0, 0}, {0.75, 0, 0.75}, {0, 0, 0.75}, {0, 0.75, 0.75}, {0, 0.75, 0}, {0.75, 0.75, 0}}};
    constexpr int kWidth = 600;
    preview::ScopeTrace trace(VideoScope::vectorscope, kWidth, {});
    // Each bar gets 600 / 6 = 100 columns: column 250 gives 250 * 6 / 600 = 2, the blue bar.
    // Multiplying first matters, since column / 600 would be 0 throughout in integers.
    for (int row = 0; row < 40; ++row)
        for (int column = 0; column < kWidth; ++column)
            trace.record(bars[std::size_t(column * 6 / kWidth)], column, kWidth);
    std::vector<QImage> images;
    for (const preview::Bitmap& bitmap : trace.densityImages(1))
        images.push_back(VideoScopeView::toImage(bitmap));
    ASSERT_EQ(images.size(), 1u);
    // The disc behind the trace is white 0.12.
    const int disc = int(std::lround(0.12 * 255));
    // The first size makes the square smaller than the 513 cells, the second larger, so both
    // shrinking and enlarging are covered.
    for (const QSize size : {QSize(244, 250), QSize(760, 700)}) {
        SCOPED_TRACE(size.width());
        VideoScopeView view;
        view.setMode(VideoScope::vectorscope);
        view.show(trace, images);
        const QImage picture = drawn(view, size);
        const auto square = scope::vectorSquare(size);
        ASSERT_TRUE(square);
        const std::vector<scope::VectorTarget> targets = scope::vectorTargets(*square, false);
        // Targets are not paired with bars by index. With equal counts it is enough that a bright
        // patch is found at each target.
        ASSERT_EQ(targets.size(), bars.size());
        for (const scope::VectorTarget& target : targets) {
            // The patches differ in hue, so the strongest of the three channels is taken; a blue
            // patch would look dark in red. The disc is 31 in each channel, so a patch has to
            // exceed 181.
            int brightest = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QColor seen = picture.pixelColor(target.position.toPoint() + QPoint(dx, dy));
                    brightest = std::max({brightest, seen.red(), seen.green(), seen.blue()});
                }
            EXPECT_GT(brightest, disc + 150) << target.label.toStdString();
        }
    }
}

TEST(DensityReduction, EachShownPixelKeepsTheMostOpaqueCellItCovers)
{
    QImage cells(513, 513, QImage::Format_RGBA8888_Premultiplied);
    cells.fill(Qt::transparent);
    cells.setPixelColor(300, 100, QColor(200, 40, 40, 240));
    cells.setPixelColor(301, 100, QColor(20, 4, 4, 24)); // a fainter neighbour under the same pixel
    for (const int side : {220, 513, 700}) {
        SCOPED_TRACE(side);
        const QImage shown = scope::reducedByMaximum(cells, {side, side});
        ASSERT_EQ(shown.size(), QSize(side, side));
        // Scales the cell's position down or up: for a side of 220 the cell (300, 100) belongs to
        // pixel (128, 42), for 700 to (409, 136).
        const QColor kept = shown.pixelColor(300 * side / 513, 100 * side / 513);
        EXPECT_EQ(kept.alpha(), 240);
        // Premultiplied storage rounds: red 200 at alpha 240 is kept as 188 and reads back as
        // about 199.75, hence the tolerance.
        EXPECT_NEAR(kept.red(), 200, 2);
        int opaque = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                opaque += shown.pixelColor(x, y).alpha() > 0;
        // At 700 a cell is 1.36 pixels wide, so the two cells together touch 4 columns and 2 rows,
        // 8 pixels in all. A larger count would mean that the maximum spreads beyond the cells.
        EXPECT_LE(opaque, 9) << "the two cells stay within a few pixels";
    }
    EXPECT_TRUE(scope::reducedByMaximum(cells, {0, 10}).isNull());
}

} // namespace
