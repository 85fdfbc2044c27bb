// The clip strip: one card per clip of the project, rebuilt whole when the clips may have changed.

#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <algorithm>

#include "app/library/ClipStripLayout.hpp"
#include "app/library/GradeMark.hpp"
#include "app/preview/ClipThumbnail.hpp"
#include "app/shell/App.hpp"

QColor AppDelegate::color(const ClipGroup& group)
{
    const Vec3 rgb = group.rgb();
    return QColor::fromRgbF(float(rgb.x), float(rgb.y), float(rgb.z));
}

ClipCard* AppDelegate::makeClipCard(int index)
{
    const ClipRecord& clip = project.clips[size_t(index)];
    // A demonstration chart has no media to wait for: its graded picture is made here, once until
    // an edit drops it. Other clips show the placeholder until the thumbnail job reaches them.
    if (clip.demo && !thumbnails.count(clip.id))
        if (const auto chart = preview::clipThumbnail(clip))
            thumbnails[clip.id] = QPixmap::fromImage(*chart);
    auto* card = new ClipCard(QString::number(index + 1) + ". " + QString::fromStdString(clip.name));
    QPointer<AppDelegate> self(this);
    card->onSelect = [self, index](Qt::KeyboardModifiers modifiers) {
        if (self)
            self->clickClip(index, modifiers);
    };
    card->onInfo = [self, index](ClipCard* from) {
        if (self)
            self->showClipInfo(index, from);
    };
    card->onGroupButton = [self, index](ClipCard* from) {
        if (self)
            self->pressCardGroupButton(index, from);
    };
    QMenu* menu = clipMenu(index, card);
    card->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(card, &QWidget::customContextMenuRequested, menu,
                     [card, menu](const QPoint& at) { menu->popup(card->mapToGlobal(at)); });
    card->setSelected(project.selected == clip.id);
    card->setPicked(pickedClips.count(clip.id) > 0);
    card->setContainer(clip.container);
    if (const auto group = project.groupIndex(clip.group)) {
        const ClipGroup& found = (*project.groups)[*group];
        card->setGroup(ClipCard::Group{QString::fromStdString(found.name), color(found)});
    }
    card->setGraded(hasGrade(clip.grade));
    if (const auto cached = thumbnails.find(clip.id); cached != thumbnails.end())
        card->setThumbnail(cached->second.toImage());
    return card;
}

void AppDelegate::updateCardThumbnail(const Uuid& clip)
{
    const auto kept = thumbnails.find(clip);
    const std::vector<ClipCard*> cards = clipCards();
    for (std::size_t i = 0; i < project.clips.size() && i < cards.size(); ++i)
        if (project.clips[i].id == clip && kept != thumbnails.end())
            cards[i]->setThumbnail(kept->second.toImage());
}

void AppDelegate::rebuildStrip()
{
    clearStrip(*clipStrip);
    std::erase_if(pickedClips, [&](const Uuid& id) {
        return std::none_of(project.clips.begin(), project.clips.end(),
                            [&](const ClipRecord& clip) { return clip.id == id; });
    });
    std::vector<ClipCard*> cards;
    for (int i = 0; i < int(project.clips.size()); ++i)
        cards.push_back(makeClipCard(i));
    const std::vector<StripRun> runs = stripRuns(project.clips);
    fillStrip(*clipStrip, cards, runs);
    clipStrip->setFixedHeight(stripHeight(runs));
    // The scroll view does not resize its document, so the strip takes the width of its cards.
    clipStrip->adjustSize();
    if (clipScroll)
        clipScroll->setFixedHeight(stripHeight(runs) + 8);
}

std::vector<ClipCard*> AppDelegate::clipCards() const { return stripCards(*clipStrip); }
