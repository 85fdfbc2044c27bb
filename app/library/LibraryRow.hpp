#pragma once
// One item of a side-panel library (a LUT, a tool): an icon and a title. Hovering, double-clicking
// and dragging its payload onto a flow go out through the closures; an unavailable row is dimmed
// and reacts to none of them.

#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class LibraryRow : public QWidget {
public:
    static constexpr int rowHeight = 31;

    // `image` is a black template, shown tinted.
    LibraryRow(const QString& title, std::optional<QImage> image, QString payload, bool available,
               QWidget* parent = nullptr);

    const QString& payload() const { return m_payload; }
    bool available() const { return m_available; }
    bool hovering() const { return m_hovering; }
    double indent() const { return m_indent; }
    // The content starts indent + 8 from the leading edge.
    void setIndent(double indent);
    bool lit() const { return m_lit; }
    // The icon in the accent colour while lit.
    void setLit(bool lit);
    QColor iconTint() const;
    QLabel* titleLabel() const { return m_title; }

    std::function<void()> open;
    std::function<void(bool)> hover;

    // The drag's data: the payload as text of the flow panel's library type.
    std::unique_ptr<QMimeData> dragData() const;
    // The picture the icon shows of `image`: as it is, or scaled down into the 17-point box.
    static QImage iconPicture(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateIcon();

    QString m_payload;
    bool m_available;
    bool m_hovering = false;
    double m_indent = 0;
    bool m_lit = false;
    std::optional<QImage> m_image;
    QLabel* m_icon;
    QLabel* m_title;
    std::optional<QPointF> m_press;
};
