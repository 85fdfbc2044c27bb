#pragma once
// The rounded frame around the cards of clips taken from one compound or multicam clip, titled
// with the container.

#include <QLabel>
#include <QWidget>
#include <vector>

#include "app/library/ClipCard.hpp"

class ClipContainerBox : public QWidget {
public:
    static constexpr int side = 8;
    static constexpr int header = 27;
    static constexpr int margin = 5;
    static constexpr int cardSpacing = 18;

    ClipContainerBox(const QString& title, std::vector<ClipCard*> cards, QWidget* parent = nullptr);

    const std::vector<ClipCard*>& cards() const { return m_cards; }
    QLabel* title;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ClipCard*> m_cards;
};
