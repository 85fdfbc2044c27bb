#pragma once
// A number field changed by dragging across it: each point of horizontal drag adds `step` (a tenth
// of it with Alt held), clamped into `range`, written with `decimals` digits, and runs the action.
// A click without a drag (2 points or less) starts typing instead; the typed text runs the action
// when editing ends. The field takes the keyboard focus only while typing.

#include <QLineEdit>
#include <functional>

class ScrubField : public QLineEdit {
public:
    struct Range {
        double lower = -1'000'000;
        double upper = 1'000'000;
    };

    explicit ScrubField(QWidget* parent = nullptr);

    double step = 0.01;
    int decimals = 2;
    Range range;
    std::function<void()> action;

    bool isTyping() const { return m_typing; }
    // The text's number, "," read as "."; none when it is not a number.
    std::optional<double> number() const;

    // The accessible name: the one set with setAccessibilityLabel, else the tool tip before its
    // first ":" (all of it without one), else empty.
    QString accessibilityLabel() const;
    void setAccessibilityLabel(const QString& text);

    // Drags shorter than this, in points, are clicks.
    static constexpr double kDragThreshold = 2;
    // Alt scales a drag by this.
    static constexpr double kFineFactor = 0.1;
    // The value a drag of dx points from `start` gives.
    double scrubbed(double start, double dx, bool fine) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void startTyping();
    void endTyping();
    void updateAccessibleName();

    bool m_typing = false;
    bool m_tracking = false;
    bool m_dragged = false;
    double m_startX = 0;
    double m_startValue = 0;
    QString m_accessibilityLabel;
};
