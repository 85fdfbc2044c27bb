// The clip strip: one card per clip of the project, rebuilt whole when the clips may have changed.

#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <set>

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
    // What updateCardSelection last gave every card: a card made late looks as one made early.
    card->setSelected(index == current());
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
    if (kept == thumbnails.end())
        return;
    // Cards not made yet take the picture from the cache when they are.
    for (const auto& [index, card] : clipStrip->madeCards())
        if (std::size_t(index) < project.clips.size() && project.clips[std::size_t(index)].id == clip)
            card->setThumbnail(kept->second.toImage());
}

void AppDelegate::rebuildStrip()
{
    if (!pickedClips.empty()) {
        std::set<Uuid> present;
        for (const ClipRecord& clip : project.clips)
            present.insert(clip.id);
        std::erase_if(pickedClips, [&](const Uuid& id) { return !present.count(id); });
    }
    const std::vector<StripRun> runs = stripRuns(project.clips);
    // The controller's destructor empties the strip before its members go.
    clipStrip->reset(runs, [this](int index) { return makeClipCard(index); });
    if (clipScroll)
        clipScroll->setFixedHeight(stripHeight(runs) + 8);
}
