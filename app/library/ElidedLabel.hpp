#pragma once
// A one-line label that shortens its text with an ellipsis to the width it is given.

#include <QLabel>

class ElidedLabel : public QLabel {
public:
    ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent = nullptr);

    const QString& fullText() const { return m_full; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_full;
    Qt::TextElideMode m_mode;
};
