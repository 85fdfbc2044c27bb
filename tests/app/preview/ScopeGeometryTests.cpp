/*
 * Checks the layout of the scope panels with sizes that can be worked out by hand. A panel size
 * first gives a drawing area or, for the vectorscope, a centred square; boxes, scale levels,
 * colour targets and pixel sizes are then derived from that area. Panels too small for their
 * margins have to give empty results instead of negative sizes. The last tests cover the spoken
 * texts, which come from a trace's lowest and highest level, and the peak that scales the
 * histogram.
 */
#include <gtest/gtest.h>

#include "app/preview/ScopeGeometry.hpp"

namespace {

using namespace scope;
using preview::VideoScope;

TEST(ScopeGeometry, GraticuleAreasAndTheirEmptyEdges)
{
    // The margins take 31 + 9 = 40 from the width and 24 + 13 = 37 from the height, which leaves
    // 360 by 200.
    EXPECT_EQ(waveformArea({400, 237}), QRectF(31, 24, 360, 200));
    EXPECT_EQ(histogramArea({400, 234}), QRectF(31, 12, 360, 200));
    // A width of 40 is used up by the margins exactly, and so is a height of 37 below: an area of
    // zero size counts as empty.
    EXPECT_TRUE(waveformArea({40, 300}).isEmpty());
    EXPECT_TRUE(waveformArea({300, 37}).isEmpty());
    EXPECT_TRUE(histogramArea({300, 34}).isEmpty());
}

TEST(ScopeGeometry, TheParadeHasThreeBoxesEightApart)
{
    // Two gaps of 8 leave 316 - 16 = 300, so each box is 100 wide and the next one starts 108
    // further on.
    const auto boxes = traceBoxes(VideoScope::parade, QRectF(31, 24, 316, 200));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], QRectF(31, 24, 100, 200));
    EXPECT_EQ(boxes[1], QRectF(139, 24, 100, 200));
    EXPECT_EQ(boxes[2], QRectF(247, 24, 100, 200));
    EXPECT_EQ(traceBoxes(VideoScope::waveform, QRectF(31, 24, 316, 200)).size(), 1u);
}

TEST(ScopeGeometry, ScaleLevels)
{
    // Eleven levels stand ten percent apart, and only every second one has a label, so index 1 is
    // a bare line and index 2 reads 20.
    const auto percent = waveformLevels(false);
    ASSERT_EQ(percent.size(), 11u);
    EXPECT_EQ(percent[2].label, "20");
    EXPECT_TRUE(percent[1].label.isEmpty());
    EXPECT_DOUBLE_EQ(percent[10].fraction, 1);
    // Steps of 128 would end at 8 * 128 = 1024, one past the largest 10-bit code, so the last
    // level is held at 1023.
    const auto codes = waveformLevels(true);
    ASSERT_EQ(codes.size(), 9u);
    EXPECT_EQ(codes[8].label, "1023");
    EXPECT_DOUBLE_EQ(codes[8].fraction, 1);
    EXPECT_DOUBLE_EQ(codes[1].fraction, 128.0 / 1023);
    EXPECT_EQ(histogramLevels(false).size(), 6u);
}

TEST(ScopeGeometry, TheVectorSquareAndItsTargets)
{
    EXPECT_FALSE(vectorSquare({20, 300})) << "side 20 - 24 is negative";
    // The side is the shorter edge less 24, here 424 - 24 = 400. Centring it gives 62 at the left
    // and 12 at the top.
    const QRectF square = *vectorSquare({524, 424});
    EXPECT_EQ(square, QRectF(62, 12, 400, 400));
    const auto targets = vectorTargets(square, false);
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets[0].label, "R");
    // Red lies up and a little left of the centre (Cr 0.5, Cb -0.115 at 75 %).
    EXPECT_NEAR(targets[0].position.x(), 262 - 400 * 0.2126 / 1.8556 * 0.75, 1e-9);
    // Screen y grows downwards, so positive Cr is subtracted: 400 * 0.5 * 0.75 = 150 above the
    // centre at 212.
    EXPECT_NEAR(targets[0].position.y(), 212 - 400 * 0.5 * 0.75, 1e-9);
    EXPECT_TRUE(vectorTargets(square, true).empty()) << "at 2x every target leaves the circle";
    EXPECT_DOUBLE_EQ(targetSide(100), 8);
    EXPECT_DOUBLE_EQ(targetSide(1000), 16);
}

TEST(ScopeGeometry, PanelPixelSize)
{
    // The area is 392 - 40 = 352 wide. The parade takes 16 for gaps and a third of the rest, 112,
    // and at scale 2 gets 224 by 400 pixels for each box.
    EXPECT_EQ(panelPixelSize(VideoScope::parade, {392, 237}, 2), QSize(224, 400));
    EXPECT_EQ(panelPixelSize(VideoScope::waveform, {392, 237}, 1), QSize(352, 200));
    EXPECT_EQ(panelPixelSize(VideoScope::waveform, {10, 10}, 2), QSize(0, 0));
}

TEST(ScopeGeometry, SpokenValues)
{
    EXPECT_EQ(signalText(VideoScope::waveform, std::nullopt), "No Signal");
    preview::ScopeTrace empty;
    EXPECT_EQ(signalText(VideoScope::waveform, empty), "No Signal");
    preview::ScopeTrace traced;
    traced.lowBin = 0;
    traced.highBin = 256;
    // Level 256 of 512 is 50 percent. The vectorscope reports only that there is a signal, since
    // its levels measure chroma.
    EXPECT_EQ(signalText(VideoScope::waveform, traced), "0 a 50 percent");
    EXPECT_EQ(signalText(VideoScope::vectorscope, traced), "Active Chroma Signal");
    EXPECT_EQ(scopeLabel(VideoScope::waveform), "Luma Waveform");
    EXPECT_EQ(scopeLabel(VideoScope::parade), "RGB Parade");
}

TEST(ScopeGeometry, TheHistogramPeakLeavesOutTheTwoEndBinsOfEachList)
{
    preview::CurveHistogram histogram;
    histogram.luma[0] = 1000;
    histogram.luma[255] = 1000;
    histogram.bins[0][1] = 900;
    histogram.bins[2][254] = 900;
    // The large counts sit in bins 0, 1, 254 and 255. Black and white clipping would otherwise
    // flatten the rest of the curve.
    EXPECT_EQ(histogramPeak(histogram), 0);
    // Bins 2 and 253 are the outermost that count. The peak is the largest over all lists, so
    // luma's 9 wins over green's 7.
    histogram.bins[1][2] = 7;
    histogram.luma[253] = 9;
    EXPECT_EQ(histogramPeak(histogram), 9);
}

} // namespace
