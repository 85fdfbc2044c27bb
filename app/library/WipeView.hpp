#pragma once
// The wipe over the player's picture: left of a vertical line a still's picture fills the bounds
// (cropped, centred), right of it the clip shows through. The line is dragged to move it.
//
// The view itself lets every click through to the picture and its tools; only a strip 8 points
// either side of the line takes the pointer. That strip is a sibling placed over the view, since a
// Qt view cannot answer some points and pass on the others.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

class WipeView : public QWidget {
public:
    // How far from the line, either side, a press grabs it.
    static constexpr double grabDistance = 8;

    explicit WipeView(QWidget* parent = nullptr);
    ~WipeView() override;

    const std::optional<QImage>& still() const { return m_still; }
    void setStill(std::optional<QImage> still);
    const QString& stillName() const { return m_stillName; }
    void setStillName(const QString& name);
    // Fraction of the width left of the line, 0...1.
    double split() const { return m_split; }
    void setSplit(double split);
    bool dragging() const { return m_dragging; }

    // The line's x: round(width x split), halves away from zero.
    static int lineX(double width, double split);
    // The still's rectangle filling `bounds` at its aspect ratio, centred (cropped by the bounds).
    static QRectF fillRect(const QRectF& bounds, QSizeF still);
    // Whether a point of the view's own coordinates grabs the line.
    bool grabs(QPointF point) const;
    // The strip that grabs the line, in the parent's coordinates; none while hidden or parentless.
    QWidget* grip() const { return m_grip; }

    // The pointer moved to x (view coordinates) while dragging: the split follows, clamped.
    void dragTo(double x);
    void beginDrag();
    void endDrag();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeGrip();
    void drawLabels(QPainter& painter, int line) const;

    std::optional<QImage> m_still;
    QString m_stillName;
    double m_split = 0.5;
    bool m_dragging = false;
    QPointer<QWidget> m_grip;
};
