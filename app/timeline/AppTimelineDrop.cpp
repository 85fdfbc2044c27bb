// Project drops: the drop views and reading a dropped or opened project, with the chooser when the
// document holds several timelines.

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "app/shell/App.hpp"
#include "app/timeline/TimelineDropView.hpp"
#include "app/timeline/TimelineImport.hpp"

namespace {

// Brings a dropped or opened project document to useTimeline. A view from makeDropView hands its
// drop to loadTimeline, which shows an alert if reading throws, adopts a single timeline at once,
// and otherwise opens a chooser. The chooser does not block, so adoption then happens later, in
// the handler of its accepted signal.
constexpr int kChooserMenuWidth = 310;
constexpr int kChooserMenuHeight = 28;
constexpr double kDropBackgroundWhite = 0.075;

} // namespace

TimelineDropView* AppDelegate::makeDropView()
{
    auto* view = new TimelineDropView;
    // Without this a plain child widget does not paint its palette's Window colour, and the colour
    // set below would not show.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window,
                     QColor::fromRgbF(kDropBackgroundWhite, kDropBackgroundWhite, kDropBackgroundWhite));
    view->setPalette(palette);
    // The view may outlive the delegate; the QPointer turns null when the delegate is destroyed,
    // and the drop is then ignored.
    QPointer<AppDelegate> weak(this);
    view->receiveTimeline = [weak](const FinalCutTimelineDrop& drop) {
        if (weak)
            weak->loadTimeline(drop);
    };
    return view;
}

void AppDelegate::loadTimeline(const FinalCutTimelineDrop& drop)
{
    std::vector<FinalCutTimeline::Timeline> timelines;
    try {
        timelines = TimelineImport::read(drop);
    } catch (const std::exception& failure) {
        showError(failure.what());
        return;
    }
    if (timelines.size() == 1) {
        useTimeline(timelines.front());
        return;
    }
    auto* chooser = new QDialog(sheetWindow());
    chooser->setObjectName("timelineChooser");
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks a parent window, so a chooser without a parent has to block the whole
    // application instead.
    chooser->setWindowModality(chooser->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    auto* column = new QVBoxLayout(chooser);
    column->addWidget(new QLabel(TimelineImport::kChooserMessage));
    auto* menu = new QComboBox;
    menu->setFixedSize(kChooserMenuWidth, kChooserMenuHeight);
    // Titles count from 1, while the menu index stays zero-based and equals the index into
    // timelines.
    for (std::size_t i = 0; i < timelines.size(); ++i)
        menu->addItem(QString::fromStdString(TimelineImport::chooserTitle(i + 1, timelines[i])));
    column->addWidget(menu);
    auto* buttons = new QDialogButtonBox;
    QPushButton* import = buttons->addButton(TimelineImport::kChooserImport, QDialogButtonBox::AcceptRole);
    buttons->addButton(TimelineImport::kChooserCancel, QDialogButtonBox::RejectRole);
    import->setDefault(true);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, chooser, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, chooser, &QDialog::reject);
    QPointer<AppDelegate> weak(this);
    // open() returns at once and the local vector goes away with this call, so the handler shares
    // ownership of the list. The move must come after the loop that reads the titles.
    auto kept = std::make_shared<std::vector<FinalCutTimeline::Timeline>>(std::move(timelines));
    QObject::connect(chooser, &QDialog::accepted, this, [weak, kept, menu] {
        const int chosen = menu->currentIndex();
        // currentIndex is -1 when nothing is chosen, so the sign is checked before the cast to an
        // unsigned index.
        if (weak && chosen >= 0 && std::size_t(chosen) < kept->size())
            weak->useTimeline((*kept)[std::size_t(chosen)]);
    });
    chooser->open();
}
