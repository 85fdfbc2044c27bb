#include "app/library/ClipStripView.hpp"

#include <QApplication>
#include <QEvent>
#include <algorithm>

namespace {

// How far beyond the shown part cards are made, at least: about five cards.
constexpr long long kMinimumReach = 1000;

// Widgets cannot be wider than this; a strip of more cards than fit ends there.
constexpr long long kWidestStrip = QWIDGETSIZE_MAX;

bool meets(const QRect& rect, long long from, long long to) { return rect.right() >= from && rect.left() < to; }

// Gone from sight now, deleted once the event that may be running inside it is over. A button of
// the view that holds the focus lets it go first: hidden, it would hand the focus on to a button of
// another card, and the scroll view would scroll back to that card.
void drop(QWidget* view)
{
    if (QWidget* focused = QApplication::focusWidget(); focused && view->isAncestorOf(focused))
        focused->clearFocus();
    view->hide();
    view->deleteLater();
}

} // namespace

ClipStripView::ClipStripView(QWidget* parent) : QWidget(parent) { setFixedSize(0, stripHeight({})); }

void ClipStripView::reset(std::vector<StripRun> runs, CardMaker maker)
{
    for (const auto& [index, card] : m_cards)
        drop(card);
    for (const auto& [run, box] : m_boxes)
        drop(box);
    m_cards.clear();
    m_boxes.clear();
    m_runs = std::move(runs);
    m_places = stripPlaces(m_runs);
    m_maker = std::move(maker);
    setFixedSize(int(std::min(m_places.width, kWidestStrip)), stripHeight(m_runs));
    fill();
}

int ClipStripView::cardCount() const { return m_runs.empty() ? 0 : m_runs.back().first + m_runs.back().count; }

ClipCard* ClipStripView::card(int index) const
{
    const auto found = m_cards.find(index);
    return found == m_cards.end() ? nullptr : found->second;
}

bool ClipStripView::event(QEvent* event)
{
    // The scroll view's viewport is the parent: its resizes change the shown part.
    if (event->type() == QEvent::ParentAboutToChange && m_watched) {
        m_watched->removeEventFilter(this);
        m_watched = nullptr;
    } else if (event->type() == QEvent::ParentChange && parentWidget()) {
        m_watched = parentWidget();
        m_watched->installEventFilter(this);
        fill();
    }
    return QWidget::event(event);
}

bool ClipStripView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::Resize)
        fill();
    return QWidget::eventFilter(watched, event);
}

// A scroll view scrolls by moving its document.
void ClipStripView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    fill();
}

void ClipStripView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fill();
}

std::pair<long long, long long> ClipStripView::shownStretch() const
{
    if (!parentWidget())
        return {0, width()};
    const long long left = -x();
    return {left, left + parentWidget()->width()};
}

void ClipStripView::fill()
{
    // Making a card can move or resize nothing of the strip, but a fill never runs inside another.
    if (!m_maker || m_filling)
        return;
    m_filling = true;
    const auto [left, right] = shownStretch();
    const long long reach = std::max(right - left, kMinimumReach);
    dropOutside(left - 2 * reach, right + 2 * reach);
    const long long from = left - reach;
    const long long to = std::min(right + reach, kWidestStrip);
    const auto [first, last] = runsMeeting(m_runs, m_places, from, to);
    for (std::size_t run = first; run < last; ++run)
        makeRun(run, from, to);
    m_filling = false;
}

void ClipStripView::makeRun(std::size_t index, long long from, long long to)
{
    const StripRun& run = m_runs[index];
    const long long left = m_places.runLeft[index];
    if (run.boxTitle && !m_boxes.count(index)) {
        auto* box = new ClipContainerBox(*run.boxTitle, run.count, this);
        box->setGeometry(runRect(run, left, height()));
        box->lower();
        box->show();
        m_boxes[index] = box;
    }
    // The cards of a long run that meet the stretch: a card step apart from the run's first.
    const long long step = ClipCard::cardSize.width() + ClipContainerBox::cardSpacing;
    const long long skipped = run.boxTitle ? std::max(0LL, (from - left - ClipContainerBox::side) / step - 1) : 0;
    for (int i = run.first + int(std::min<long long>(skipped, run.count)); i < run.first + run.count; ++i) {
        const QRect place = cardRect(run, left, i, height());
        if (place.left() >= to)
            break;
        if (!meets(place, from, to) || m_cards.count(i))
            continue;
        ClipCard* made = m_maker(i);
        made->setParent(this);
        made->setGeometry(place);
        made->show();
        m_cards[i] = made;
    }
}

void ClipStripView::dropOutside(long long from, long long to)
{
    std::erase_if(m_cards, [&](const auto& entry) {
        if (meets(entry.second->geometry(), from, to))
            return false;
        drop(entry.second);
        return true;
    });
    std::erase_if(m_boxes, [&](const auto& entry) {
        if (meets(entry.second->geometry(), from, to))
            return false;
        drop(entry.second);
        return true;
    });
}
