#pragma once
// The player's picture, drawn into its whole frame; shows the eyedropper cursor while a colour pick
// is armed (it does not take the click itself).

#include <QCursor>
#include <QImage>
#include <QWidget>

class PlayerImageView : public QWidget {
public:
    explicit PlayerImageView(QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(QImage image);
    bool picking() const { return m_picking; }
    void setPicking(bool picking);

    // A black eyedropper with a one-point white outline, made once.
    static const QCursor& eyedropperCursor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_picking = false;
};
