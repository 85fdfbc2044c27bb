#include "app/library/ClipStripLayout.hpp"

#include <algorithm>

#include "app/library/ClipContainerBox.hpp"

namespace {

bool sameContainer(const ClipContainer& a, const ClipContainer& b) { return a.kind == b.kind && a.name == b.name; }

// A lone card with the box margin below it, so its bottom lines up with the boxed cards'.
QWidget* holder(ClipCard* card)
{
    auto* made = new QWidget;
    made->setFixedSize(ClipCard::cardSize.width(), ClipCard::cardSize.height() + ClipContainerBox::margin);
    card->setParent(made);
    card->move(0, 0);
    return made;
}

} // namespace

QString containerTitle(const ClipContainer& container)
{
    const QString kind = container.kind == ClipContainer::Kind::multicam ? "Multicam Clip" : "Compound Clip";
    return kind + " - " + QString::fromStdString(container.name);
}

std::vector<StripRun> stripRuns(const std::vector<ClipRecord>& clips)
{
    std::vector<StripRun> runs;
    const int count = int(clips.size());
    for (int i = 0; i < count;) {
        const auto& container = clips[size_t(i)].container;
        if (!container) {
            runs.push_back({i, 1, std::nullopt});
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && clips[size_t(end)].container && sameContainer(*clips[size_t(end)].container, *container))
            ++end;
        runs.push_back({i, end - i, containerTitle(*container)});
        i = end;
    }
    return runs;
}

int stripHeight(const std::vector<StripRun>& runs)
{
    const bool boxed = std::any_of(runs.begin(), runs.end(), [](const StripRun& run) { return run.boxTitle; });
    return ClipCard::cardSize.height() + ClipContainerBox::margin + (boxed ? ClipContainerBox::header : 0);
}

void fillStrip(StackView& strip, const std::vector<ClipCard*>& cards, const std::vector<StripRun>& runs)
{
    for (const StripRun& run : runs) {
        QWidget* view = nullptr;
        if (run.boxTitle)
            view = new ClipContainerBox(
                *run.boxTitle,
                std::vector<ClipCard*>(cards.begin() + run.first, cards.begin() + run.first + run.count));
        else
            view = holder(cards[size_t(run.first)]);
        strip.addView(view);
        strip.boxLayout()->setAlignment(view, Qt::AlignBottom);
        // Shown now, not on the next turn of the event loop as a layout shows the views it takes
        // into a visible strip: until then the layout leaves them out of the strip's size.
        view->show();
    }
}

void clearStrip(StackView& strip)
{
    QBoxLayout* layout = strip.boxLayout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* view = item->widget()) {
            view->hide();
            view->deleteLater();
        }
        delete item;
    }
}

std::vector<ClipCard*> stripCards(const StackView& strip)
{
    std::vector<ClipCard*> cards;
    QBoxLayout* layout = strip.boxLayout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* view = layout->itemAt(i)->widget();
        if (auto* card = dynamic_cast<ClipCard*>(view))
            cards.push_back(card);
        else if (auto* box = dynamic_cast<ClipContainerBox*>(view))
            cards.insert(cards.end(), box->cards().begin(), box->cards().end());
        else if (view)
            for (QObject* child : view->children())
                if (auto* childCard = dynamic_cast<ClipCard*>(child))
                    cards.push_back(childCard);
    }
    return cards;
}
