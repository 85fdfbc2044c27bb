#pragma once
// A 22 x 18 point toggle with a matte glyph, an upward triangle whose left half is solid, in a
// rounded box: outlined in the Highlight look, filled in the Invert look. Its owner connects to
// `clicked` and sets the state from code without a report.

#include <QAbstractButton>
#include <QColor>

class MatteToggle : public QAbstractButton {
public:
    static constexpr int kWidth = 22;
    static constexpr int kHeight = 18;

    explicit MatteToggle(bool inverts, QWidget* parent = nullptr);

    bool inverts() const { return m_inverts; }
    QSize sizeHint() const override { return {kWidth, kHeight}; }

    struct Look {
        QColor box;
        QColor glyph;
        bool filled = false;
        friend bool operator==(const Look&, const Look&) = default;
    };
    static Look look(bool inverts, bool on, bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_inverts;
};
