/*
 * Sends drag and drop events straight to a drop view and checks what it accepts, which bytes it
 * hands to its callback and how it draws its frame. A drag enters first, which lights the frame if
 * a usable type is offered; a drop or a leave then puts it out. Offers hold several data types, so
 * the tests can show which one wins. The last test reads pixels from a grabbed image.
 */
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "extension/MirandelDropView.hpp"
#include "tests/extension/ExtensionTestSupport.hpp"

using extension::MirandelDropView;

namespace {

const QString kV7 = QStringLiteral("com.apple.finalcutpro.xml.v1-7");
const QString kV11 = QStringLiteral("com.apple.finalcutpro.xml.v1-11");
const QString kV19 = QStringLiteral("com.apple.finalcutpro.xml.v1-19");
const QString kV20 = QStringLiteral("com.apple.finalcutpro.xml.v1-20");
const QString kPlain = QStringLiteral("com.apple.finalcutpro.xml");

// The application base comes first in the list, so it is constructed before the view member, which
// is a widget.
struct DropViewTest : extension_tests::WithApplication, ::testing::Test {
    DropViewTest()
    {
        view.resize(338, 150);
        view.setDropped([this](const QByteArray& data) { delivered.push_back(data); });
    }

    // The caller owns the result; the events only borrow the pointer, so the data must outlive
    // them.
    static QMimeData* offer(const std::vector<std::pair<QString, QByteArray>>& items)
    {
        auto* const data = new QMimeData;
        for (const auto& [type, bytes] : items)
            data->setData(type, bytes);
        return data;
    }

    // Both the acceptance and the copy action are needed for a true result. sendEvent runs the
    // handler before it returns, so an event on the stack will do.
    bool enter(const QMimeData& data)
    {
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }

    // A drop comes at the end of a drag that entered the view.
    bool drop(const QMimeData& data)
    {
        // The result is ignored on purpose: the drop is sent even after a refused entry, so the
        // drop handler has to refuse bad data by itself.
        enter(data);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }

    MirandelDropView view;
    std::vector<QByteArray> delivered;
};

} // namespace

TEST_F(DropViewTest, AnOlderVersionThanEightIsNotAcceptedAndDoesNotLightTheFrame)
{
    const std::unique_ptr<QMimeData> data(offer({{kV7, "<fcpxml version=\"1.7\"/>"}}));
    EXPECT_FALSE(enter(*data));
    EXPECT_FALSE(view.highlighted());
    EXPECT_FALSE(drop(*data));
    EXPECT_TRUE(delivered.empty());
}

TEST_F(DropViewTest, TheMostPreferredTypeOfferedIsDelivered)
{
    // The plain type is listed first, yet the versioned one is delivered, so the view's preference
    // decides and not the order of the offer.
    const std::unique_ptr<QMimeData> data(offer({{kPlain, "plain"}, {kV11, "version 11"}}));
    EXPECT_TRUE(enter(*data));
    EXPECT_TRUE(view.highlighted());
    EXPECT_TRUE(drop(*data));
    EXPECT_EQ(delivered, std::vector<QByteArray>{"version 11"});
}

TEST_F(DropViewTest, AnEmptyPreferredTypeFallsThroughToTheNextWithData)
{
    // Version 20 is preferred but has no bytes, so version 19 is taken ahead of the plain type. If
    // each type is empty, the drop is refused and the callback is not called.
    const std::unique_ptr<QMimeData> data(offer({{kV20, ""}, {kV19, "version 19"}, {kPlain, "plain"}}));
    EXPECT_TRUE(drop(*data));
    EXPECT_EQ(delivered, std::vector<QByteArray>{"version 19"});

    const std::unique_ptr<QMimeData> empty(offer({{kV20, ""}, {kPlain, ""}}));
    EXPECT_FALSE(drop(*empty));
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(DropViewTest, LeavingOrDroppingRemovesTheHighlight)
{
    const std::unique_ptr<QMimeData> data(offer({{kPlain, "plain"}}));
    ASSERT_TRUE(enter(*data));
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.highlighted());

    // drop() enters again first, so the frame is lit once more before the drop puts it out.
    EXPECT_TRUE(drop(*data));
    EXPECT_FALSE(view.highlighted());
}

TEST_F(DropViewTest, ADropWithoutABlockIsStillTaken)
{
    // An empty function replaces the fixture's callback; the view must check for it before
    // calling.
    view.setDropped({});
    const std::unique_ptr<QMimeData> data(offer({{kV11, "version 11"}}));
    EXPECT_TRUE(drop(*data));
    EXPECT_TRUE(delivered.empty());
}

// The frame's left edge runs along x = 2: dashes in the stroke colour with gaps between them, the
// accent colour (blue here) while lit, a grey otherwise.
TEST_F(DropViewTest, TheFrameIsDashedAndLitWhileHighlighted)
{
    const QColor background = view.palette().color(QPalette::Window);
    const auto edge = [&](bool highlighted) {
        view.setHighlighted(highlighted);
        const QImage image = view.grab().toImage();
        int blue = 0;
        int grey = 0;
        int gaps = 0;
        // Leaves out 20 pixels at each end to stay clear of the corners. At a height of 150 and
        // one image pixel per unit, 110 samples remain.
        for (int y = 20; y < image.height() - 20; ++y) {
            const QColor pixel = image.pixelColor(2, y);
            if (pixel == background)
                ++gaps;
            else if (pixel.blue() - pixel.red() > 40)
                ++blue;
            else
                ++grey;
        }
        return std::tuple(blue, grey, gaps);
    };
    // The test needs a clearly blue accent, at twice the threshold used above; with another
    // palette the colour counts would mean nothing.
    ASSERT_GT(view.palette().color(QPalette::Highlight).blue() - view.palette().color(QPalette::Highlight).red(), 80);
    const auto [blueOn, greyOn, gapsOn] = edge(true);
    EXPECT_GT(blueOn, 40);
    EXPECT_GT(gapsOn, 20);
    const auto [blueOff, greyOff, gapsOff] = edge(false);
    EXPECT_EQ(blueOff, 0);
    EXPECT_GT(greyOff, 40);
    EXPECT_GT(gapsOff, 20);
}
