#pragma once
// Laid over a ToolSelector: a small accent triangle in the lower right corner of every segment whose
// tool has settings. It lets every click through to the selector underneath.

#include <QPolygonF>
#include <QWidget>
#include <vector>

class ToolEditMarks : public QWidget {
public:
    explicit ToolEditMarks(QWidget* parent = nullptr);

    const std::vector<bool>& edited() const { return m_edited; }
    // Redraws only when the marks differ from the current ones.
    void setEdited(const std::vector<bool>& edited);

    // The mark of segment i of n across a view of that size (y down).
    static QPolygonF triangle(int i, int n, double width, double height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<bool> m_edited;
};
