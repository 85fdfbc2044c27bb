#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include "app/library/ClipContainerBox.hpp"
#include "app/library/ClipStripLayout.hpp"
#include "core/link/ClipGroup.hpp"
#include "platform/ui/Colors.hpp"
#include "tests/support/TestPictures.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using Kind = ClipContainer::Kind;

ClipRecord clip(std::string name, std::optional<ClipContainer> container = std::nullopt)
{
    ClipRecord made;
    made.id = Uuid::random();
    made.name = std::move(name);
    made.container = std::move(container);
    return made;
}

ClipContainer compound(std::string name) { return {Kind::compound, std::move(name), std::nullopt}; }

ClipContainer multicam(std::string name, std::string angle)
{
    return {Kind::multicam, std::move(name), std::move(angle)};
}

TEST(ClipStripLayout, RunsOfContainers)
{
    struct Case {
        const char* what;
        std::vector<ClipRecord> clips;
        std::vector<StripRun> runs;
        int height;
    };
    const std::vector<Case> cases{
        {"no clips", {}, {}, 127},
        {"lone clips", {clip("A"), clip("B")}, {{0, 1, std::nullopt}, {1, 1, std::nullopt}}, 127},
        {"a container split by a lone clip",
         {clip("A", compound("Open")), clip("B", compound("Open")), clip("C"), clip("D", compound("Open"))},
         {{0, 2, "Compound Clip - Open"}, {2, 1, std::nullopt}, {3, 1, "Compound Clip - Open"}},
         154},
        {"angles share a box",
         {clip("A", multicam("Stage", "Cam 1")), clip("B", multicam("Stage", "Cam 2"))},
         {{0, 2, "Multicam Clip - Stage"}},
         154},
        {"kinds do not mix",
         {clip("A", compound("Stage")), clip("B", multicam("Stage", "Cam 1"))},
         {{0, 1, "Compound Clip - Stage"}, {1, 1, "Multicam Clip - Stage"}},
         154},
    };
    for (const Case& c : cases) {
        const auto runs = stripRuns(c.clips);
        EXPECT_EQ(runs, c.runs) << c.what;
        EXPECT_EQ(stripHeight(runs), c.height) << c.what;
    }
}

// Twelve clips, two groups, one compound clip in the middle.
struct AppFirst {
    AppFirst() { testing_support::widgetApplication(); }
};

struct Strip : AppFirst {
    std::vector<ClipRecord> clips;
    std::vector<ClipGroup> groups{{Uuid::random(), "Interviews", 0, {}, {}, {}, {}},
                                  {Uuid::random(), "B-Roll", 2, {}, {}, {}, {}}};
    StackView strip;
    std::vector<ClipCard*> cards;

    Strip()
    {
        for (int i = 0; i < 12; ++i) {
            ClipRecord made = clip("Shot " + std::to_string(i + 1),
                                   i >= 4 && i < 7 ? std::optional(compound("Opening")) : std::nullopt);
            if (i < 6)
                made.group = groups[i % 2 == 0 ? 0 : 1].id;
            clips.push_back(made);
        }
        strip.setSpacing(18);
        for (size_t i = 0; i < clips.size(); ++i) {
            auto* card = new ClipCard(QString::number(i + 1) + ". " + QString::fromStdString(clips[i].name));
            card->setContainer(clips[i].container);
            card->setSelected(i == 1);
            card->setPicked(i == 2 || i == 3);
            card->setGraded(i % 3 == 0);
            for (const ClipGroup& group : groups)
                if (clips[i].group == group.id) {
                    const Vec3 rgb = group.rgb();
                    card->setGroup(ClipCard::Group{QString::fromStdString(group.name),
                                                   platform::ui::calibratedRGB(rgb.x, rgb.y, rgb.z)});
                }
            const auto picture = testing_support::patchPicture(96, 54);
            QImage thumb(96, 54, QImage::Format_RGB32);
            for (int y = 0; y < 54; ++y)
                for (int x = 0; x < 96; ++x) {
                    const float* px = picture.pixel(x, y);
                    auto channel = [](float v) { return std::clamp(int(v * 255), 0, 255); };
                    thumb.setPixel(x, y, qRgb(channel(px[0]), channel(px[1]), channel(px[2])));
                }
            card->setThumbnail(thumb);
            cards.push_back(card);
        }
        fillStrip(strip, cards, stripRuns(clips));
        strip.setFixedHeight(stripHeight(stripRuns(clips)));
        strip.adjustSize();
        strip.show();
        QApplication::processEvents();
    }
};

TEST(ClipStripLayout, CardsInClipOrderOnOneBottomLine)
{
    Strip s;
    EXPECT_EQ(stripCards(s.strip), s.cards);
    EXPECT_EQ(s.strip.height(), 154);
    for (ClipCard* card : s.cards)
        EXPECT_EQ(card->mapTo(&s.strip, QPoint(0, card->height())).y(), 154 - ClipContainerBox::margin)
            << card->accessibleName().toStdString();
    clearStrip(s.strip);
    EXPECT_TRUE(stripCards(s.strip).empty());
}

TEST(ClipStripLayout, PictureOfTwelveClips)
{
    Strip s;
    QImage picture(s.strip.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(platform::ui::calibratedWhite(0.08));
    QPainter painter(&picture);
    s.strip.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    ASSERT_TRUE(picture.save(CLIP_STRIP_PICTURE));
    // The box's grey shows above the boxed cards, the background above the lone ones.
    const QPoint boxTop = s.cards[4]->mapTo(&s.strip, QPoint(40, -10));
    const QPoint loneTop = s.cards[0]->mapTo(&s.strip, QPoint(40, -10));
    EXPECT_EQ(picture.pixel(boxTop), platform::ui::calibratedWhite(0.16).rgb());
    EXPECT_EQ(picture.pixel(loneTop), platform::ui::calibratedWhite(0.08).rgb());
    // The Interviews group line is drawn in its green.
    const QPoint line = s.cards[0]->line->mapTo(&s.strip, QPoint(50, 1));
    EXPECT_GT(picture.pixelColor(line).green(), 200);
}

} // namespace
