#pragma once
// The panel's drop target: takes a project dragged from the editor's browser and hands its XML
// data to the `dropped` block. Draws a dashed rounded frame with a short instruction, lit while an
// acceptable drag is over it.

#include <QByteArray>
#include <QWidget>
#include <functional>
#include <utility>

class QMimeData;

namespace extension {

class MirandelDropView : public QWidget {
    Q_OBJECT

public:
    using Dropped = std::function<void(const QByteArray& data)>;

    explicit MirandelDropView(QWidget* parent = nullptr);

    bool highlighted() const { return m_highlighted; }
    // Always asks for a redraw.
    void setHighlighted(bool highlighted);
    // May be empty: a drop is then taken and its data goes nowhere.
    void setDropped(Dropped dropped) { m_dropped = std::move(dropped); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool performDrop(const QMimeData& data);

    bool m_highlighted = false;
    Dropped m_dropped;
};

} // namespace extension
