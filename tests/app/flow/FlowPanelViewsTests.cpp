/*
 * The flow canvas widgets are driven with synthetic Qt events: wheel zoom and scrolling, marquee
 * selection, card clicks and drags, and drops of library tools and stills. The Canvas fixture
 * nests a card in a column, the column in a document and the document in the canvas, so
 * coordinates and zoom pass through the same layers as in use. Tests install callbacks on the card
 * or document, send events and check what the callbacks received. A press has to come before its
 * drags and release, because distances are measured from the press point.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/flow/FlowCanvasView.hpp"
#include "app/flow/FlowCard.hpp"
#include "app/flow/FlowColumn.hpp"
#include "app/flow/FlowDropDocument.hpp"
#include "app/flow/FlowMime.hpp"
#include "tests/app/controls/MouseEvents.hpp"
#include "tests/support/WidgetApplication.hpp"

using namespace testing_support;

namespace {

// Qt needs an application object before any widget is built. Base classes are constructed before
// members, so inheriting from this guarantees it for the canvas and for the pointers initialised
// after it.
struct AppFirst {
    AppFirst() { widgetApplication(); }
};

struct Canvas : AppFirst {
    FlowCanvasView canvas;
    FlowDropDocument* document = new FlowDropDocument;
    FlowCard* card = new FlowCard("F1", 0);
    // Must stay declared after card, since members are initialised in declaration order and this
    // one uses it.
    FlowColumn* column = new FlowColumn(card, "Warm", 0);

    Canvas()
    {
        canvas.resize(600, 300);
        canvas.setDocument(document);
        // Larger than the 600 by 300 canvas, so there is something to scroll.
        document->setMinimumDocumentSize({1000, 600});
        column->setOrigin({24, 116});
        document->addColumn(column);
        canvas.show();
    }
};

void wheel(QWidget* target, QPoint angle, QPoint pixels, Qt::KeyboardModifiers modifiers)
{
    // Qt takes the pixel delta before the angle delta, the reverse of this helper's parameters.
    QWheelEvent event(QPointF(100, 100), QPointF(100, 100), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &event);
}

// Sends the drag enter first, as a real drag would, and returns whether it was accepted. With drop
// set, the drop follows even if the enter was refused, and its own acceptance is returned instead.
bool sendDrag(QWidget* target, const QMimeData& data, bool drop)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!drop)
        return enter.isAccepted();
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

TEST(FlowCanvasView, ZoomFactorsAndLimits)
{
    // The factor is 1 plus the delta, held between 0.5 and 1.5: 0.1 gives 1.1, while 0.8 and -3
    // hit the limits. The magnification itself is held between 0.5 and 2.5.
    EXPECT_DOUBLE_EQ(FlowCanvasView::zoomFactor(0.8), 1.5);
    EXPECT_DOUBLE_EQ(FlowCanvasView::zoomFactor(-3), 0.5);
    EXPECT_DOUBLE_EQ(FlowCanvasView::zoomFactor(0.1), 1.1);
    Canvas c;
    c.canvas.setMagnification(9);
    EXPECT_EQ(c.canvas.magnification(), 2.5);
    EXPECT_EQ(c.document->magnification(), 2.5);
    c.canvas.setMagnification(0.1);
    EXPECT_EQ(c.canvas.magnification(), 0.5);
    // The card scales with the canvas: 42 at half size means 84 at full size.
    EXPECT_EQ(c.column->card()->width(), 42);
}

TEST(FlowCanvasView, WheelZoomsAndTrackpadScrollsUnlessCtrlIsHeld)
{
    Canvas c;
    QWidget* viewport = c.canvas.viewport();
    wheel(viewport, QPoint(0, 960), QPoint(), Qt::NoModifier); // d = 0.8
    EXPECT_DOUBLE_EQ(c.canvas.magnification(), 1.5);
    wheel(viewport, QPoint(0, 0), QPoint(), Qt::NoModifier);
    EXPECT_DOUBLE_EQ(c.canvas.magnification(), 1.5);
    // A pixel delta marks the event as trackpad scrolling, so the zoom must not change until Ctrl
    // is held. Then the factor is 1 - 0.5, and 1.5 becomes 0.75.
    wheel(viewport, QPoint(0, -120), QPoint(0, -30), Qt::NoModifier);
    EXPECT_DOUBLE_EQ(c.canvas.magnification(), 1.5);
    wheel(viewport, QPoint(0, -120), QPoint(0, -30), Qt::ControlModifier); // d = -0.5
    EXPECT_DOUBLE_EQ(c.canvas.magnification(), 0.75);
    // The factor stops at 0.5, which would give 0.375, and the magnification limit raises that to
    // 0.5.
    wheel(viewport, QPoint(0, -12000), QPoint(), Qt::NoModifier);
    EXPECT_DOUBLE_EQ(c.canvas.magnification(), 0.5);
}

TEST(FlowDropDocument, BackgroundClickAndMarquee)
{
    Canvas c;
    int clicks = 0;
    std::vector<std::optional<QRectF>> bands;
    c.document->backgroundClick = [&] { ++clicks; };
    c.document->marquee = [&](std::optional<QRectF> band) { bands.push_back(band); };
    press(c.document, {300, 50});
    // A move of 2 is still a click; the move of 3 further down starts a marquee, and its release
    // must not count as a click.
    drag(c.document, {302, 50});
    release(c.document, {302, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(bands.empty());
    press(c.document, {300, 50});
    drag(c.document, {303, 50});
    drag(c.document, {290, 70});
    EXPECT_TRUE(c.document->band().has_value());
    release(c.document, {290, 70});
    EXPECT_EQ(clicks, 1);
    // Two drags and the release make three reports. The second band runs up and left from the
    // press point, yet comes as a rectangle with positive size, and the closing nullopt tells the
    // listener that the marquee is over.
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[1], QRectF(290, 50, 10, 20));
    EXPECT_EQ(bands[2], std::nullopt);
    EXPECT_FALSE(c.document->band().has_value());
}

TEST(FlowDropDocument, AMarqueeBeyondTheVisibleAreaScrollsTheCanvas)
{
    Canvas c;
    EXPECT_EQ(c.canvas.horizontalScrollBar()->value(), 0);
    press(c.document, {300, 50});
    drag(c.document, {800, 50});
    EXPECT_GT(c.canvas.horizontalScrollBar()->value(), 0);
    release(c.document, {800, 50});
}

TEST(FlowDropDocument, DropsOfToolsAndStills)
{
    Canvas c;
    std::vector<QString> tools;
    std::vector<Uuid> stills;
    c.document->receiveTool = [&](const QString& payload) {
        tools.push_back(payload);
        return true;
    };
    c.document->receiveStill = [&](const Uuid& id) {
        stills.push_back(id);
        return true;
    };
    QMimeData plain;
    plain.setText("cst");
    EXPECT_FALSE(sendDrag(c.document, plain, false));
    EXPECT_FALSE(c.document->highlighted());

    QMimeData badStill;
    badStill.setData(flow_mime::stillType, "not a uuid");
    // Entering looks just at the data type, so the drag is accepted and highlighted. The id is
    // read at the drop, which is refused, and the highlight must be cleared all the same.
    EXPECT_TRUE(sendDrag(c.document, badStill, false));
    EXPECT_TRUE(c.document->highlighted());
    EXPECT_FALSE(sendDrag(c.document, badStill, true));
    EXPECT_FALSE(c.document->highlighted());

    const Uuid id = Uuid::random();
    QMimeData still;
    still.setData(flow_mime::stillType, QByteArray::fromStdString(id.string()));
    EXPECT_TRUE(sendDrag(c.document, still, true));
    EXPECT_EQ(stills, std::vector<Uuid>{id});

    EXPECT_TRUE(sendDrag(c.document, *flow_mime::toolData("lut-file:film/warm.cube"), true));
    EXPECT_EQ(tools, std::vector<QString>{"lut-file:film/warm.cube"});
    // With no callback installed, a drop is refused instead of calling an empty function.
    c.document->receiveTool = nullptr;
    EXPECT_FALSE(sendDrag(c.document, *flow_mime::toolData("basic"), true));
}

TEST(FlowCard, ClickDragAndDoubleClick)
{
    Canvas c;
    QSignalSpy clicked(c.card, &QPushButton::clicked);
    std::vector<std::pair<QPointF, bool>> reports;
    int doubles = 0;
    c.card->dragged = [&](QPointF offset, bool finished) { reports.emplace_back(offset, finished); };
    c.card->doubleClick = [&] { ++doubles; };

    press(c.card, {10, 10});
    // A distance of exactly 4 is still a click; dragging starts beyond it, as 4.1 does below.
    drag(c.card, {14, 10});
    release(c.card, {14, 10});
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(reports.empty());

    press(c.card, {10, 10});
    drag(c.card, {10, 14});
    drag(c.card, {14.1, 10});
    release(c.card, {30, 15});
    EXPECT_EQ(clicked.count(), 1);
    ASSERT_EQ(reports.size(), 2u);
    // Offsets count from the press point, not from where the drag began, so no distance is lost to
    // the threshold.
    EXPECT_NEAR(reports[0].first.x(), 4.1, 1e-9);
    EXPECT_FALSE(reports[0].second);
    // The release reports the final offset, 30 - 10 and 15 - 10, with the finished flag, and sends
    // no click.
    EXPECT_EQ(reports[1], std::make_pair(QPointF(20, 5), true));

    doubleClick(c.card, {10, 10});
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(FlowCard, DragOffsetsAreInDocumentCoordinates)
{
    Canvas c;
    c.canvas.setMagnification(2);
    std::vector<QPointF> offsets;
    c.card->dragged = [&](QPointF offset, bool) { offsets.push_back(offset); };
    press(c.card, {10, 10});
    drag(c.card, {30, 10});
    release(c.card, {30, 10});
    ASSERT_FALSE(offsets.empty());
    // At magnification 2, a move of 20 on screen is 10 in the document, the unit in which
    // positions are stored.
    EXPECT_EQ(offsets.back(), QPointF(10, 0));
}

TEST(FlowCard, TakesOnlyLibraryTools)
{
    Canvas c;
    std::vector<QString> received;
    c.card->receive = [&](const QString& payload) {
        received.push_back(payload);
        return payload != "nothing";
    };
    QMimeData plain;
    plain.setText("cst");
    EXPECT_FALSE(sendDrag(c.card, plain, true));
    EXPECT_TRUE(sendDrag(c.card, *flow_mime::toolData("cst"), true));
    // The card takes a tool drop only if its callback returns true, but the callback has been
    // asked either way. Plain text never reaches it.
    EXPECT_FALSE(sendDrag(c.card, *flow_mime::toolData("nothing"), true));
    EXPECT_EQ(received, (std::vector<QString>{"cst", "nothing"}));
}

// The card must leave a still unaccepted so that the document beneath handles both the enter and
// the drop; the card's own callback stays untouched.
TEST(FlowCard, AStillDroppedOnACardGoesThroughToTheDocument)
{
    Canvas c;
    bool cardReceived = false;
    c.card->receive = [&](const QString&) { return cardReceived = true; };
    std::vector<Uuid> stills;
    c.document->receiveStill = [&](const Uuid& id) {
        stills.push_back(id);
        return true;
    };
    const Uuid id = Uuid::random();
    QMimeData still;
    still.setData(flow_mime::stillType, QByteArray::fromStdString(id.string()));
    EXPECT_TRUE(sendDrag(c.card, still, false)) << "the document takes the drag";
    EXPECT_TRUE(c.document->highlighted());
    EXPECT_TRUE(sendDrag(c.card, still, true));
    EXPECT_EQ(stills, std::vector<Uuid>{id});
    EXPECT_FALSE(cardReceived);
}

TEST(FlowCard, ACardRemovedByItsOwnDropOutlivesTheEvent)
{
    Canvas c;
    QPointer<FlowCard> card(c.card);
    c.card->receive = [&](const QString&) {
        // The callback removes the card while that card is still handling the drop. Deleting it at
        // once would return into a destroyed object, so removal has to be deferred.
        c.document->removeColumns();
        return true;
    };
    EXPECT_TRUE(sendDrag(c.card, *flow_mime::toolData("cst"), true));
    EXPECT_TRUE(c.document->columns().empty());
    ASSERT_TRUE(card);
    // No event loop runs in the test, so pending deletions are carried out by hand. The QPointer
    // then turns null, and c.card must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(card);
}

TEST(FlowCard, DrawsItsStatesWithoutFailing)
{
    Canvas c;
    c.card->hasTools = true;
    c.card->groupColor = QColor(200, 60, 60);
    c.card->groupPart = GroupPart::post;
    const QImage active = c.card->grab().toImage();
    // The same card is grabbed again with one flag changed, so any difference between the images
    // comes from the inactive state.
    c.card->inactive = true;
    const QImage dim = c.card->grab().toImage();
    ASSERT_FALSE(active.isNull());
    EXPECT_NE(active, dim);
    // The group band along the bottom edge.
    EXPECT_GT(qRed(active.pixel(active.width() / 2, active.height() - 2)), 150);
}

} // namespace
