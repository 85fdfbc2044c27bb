#pragma once
// A row of views that is sometimes narrower than all of them: its views give way one by one, in a
// set order, rather than being squeezed and cutting their titles, and come back in the reverse
// order as room returns. Views hidden by their owners are left as they are.

#include <QObject>
#include <QPointer>
#include <vector>

class QBoxLayout;
class QWidget;

namespace give_way {

struct Item {
    int width = 0;
    // Its place in the order of giving way (0 goes first); none for a view that always stays.
    int order = -1;
};

// The width the items not `gone` take, `spacing` apart.
int width(const std::vector<Item>& items, const std::vector<bool>& gone, int spacing);
// Which items give way in a row of `available` width whose items stand `spacing` apart.
std::vector<bool> hidden(const std::vector<Item>& items, int available, int spacing);

} // namespace give_way

class GiveWay : public QObject {
public:
    // `yielding` lists the views of `row` that give way, the first first.
    GiveWay(QWidget* row, std::vector<QWidget*> yielding);

    // Hides what must give way at the row's width now, and shows what fits again.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_row;
    std::vector<QPointer<QWidget>> m_yielding;
    std::vector<QPointer<QWidget>> m_given;
    bool m_applying = false;
};
