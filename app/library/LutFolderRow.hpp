#pragma once
// A folder's header in the LUT list: chevron, folder icon, name and the count of its LUTs. A press
// anywhere on it opens or closes the folder through `toggle`.

#include <QWidget>
#include <functional>

class LutFolderRow : public QWidget {
public:
    static constexpr int rowHeight = 32;

    LutFolderRow(const QString& name, int count, bool open, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    std::function<void()> toggle;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_open;
};
