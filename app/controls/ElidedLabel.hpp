#pragma once
// A one-line label that shortens its text with an ellipsis to the width it is given. Its text stays
// whole (`text()`); only the drawing shortens it. It may be made narrower than its text down to
// the width of `least` (nothing by default), so a layout short of room takes it from the label.

#include <QFontMetrics>
#include <QLabel>

namespace elided {

// The narrowest a shortened title is drawn: two characters and the ellipsis.
int leastWidth(const QFontMetrics& metrics);

} // namespace elided

class ElidedLabel : public QLabel {
public:
    ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent = nullptr);

    QString fullText() const { return text(); }
    // The text never shortened: the label is at least as wide as this.
    void setLeast(const QString& least);
    // The text as drawn at the label's width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
    QString m_least;
};
