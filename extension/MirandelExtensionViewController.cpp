/*
 * Relays between the editor and the application. A dropped project goes to receiveProject, which
 * writes it to the shared folder and then opens a link that asks for the import. Timeline
 * callbacks post playhead and edit notifications; incoming requests are queued through m_mainQueue
 * before the playhead is read or moved. view builds the widgets and connects the observers on
 * demand, and disconnect must run before the controller goes, since the callbacks hold a plain
 * pointer to it.
 */
#include "extension/MirandelExtensionViewController.hpp"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/link/LinkNotifications.hpp"
#include "core/link/LinkURL.hpp"
#include "extension/ExtensionLogo.hpp"
#include "extension/IncomingTimelineURL.hpp"
#include "extension/LabelColors.hpp"
#include "extension/MirandelDropView.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"
#include "platform/urls/UrlOpener.hpp"

namespace extension {
namespace {

using platform::proext::MediaTime;

constexpr int kRootWidth = 370;
constexpr int kRootHeight = 400;
constexpr int kMargin = 16;
constexpr int kBelowLogo = 4;
constexpr int kGap = 14;
constexpr int kDropHeight = 150;
constexpr int kStatusFontPixels = 11;
// The timescale of seek targets when the sequence's frame duration has none.
constexpr std::int32_t kDefaultSeekTimescale = 600;

const char* const kNoProject = "No project open";
const char* const kInstructions = "Add the QUORIN PRO for Timeline effect to an adjustment layer over the timeline, "
                                  "then drag the project above. The Quorin Pro clip follows the playhead.";
const char* const kSent = "Project sent to Quorin Pro. Drag it again after editing the timeline.";
const char* const kNotSent = "Could not hand the project to Quorin Pro: %1";
const char* const kNotInstalled = "The Quorin Pro app is not installed or not registered with the desktop.";
const char* const kLengthChanged =
    "The timeline changed length. Drag the project again so Quorin Pro knows the new edit.";

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* const label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryLabelColor(palette));
    label->setPalette(palette);
    return label;
}

// Writes the data to the link folder's incoming.fcpxml whole or not at all.
bool writeIncoming(const QByteArray& data, std::error_code& error)
{
    std::filesystem::path file;
    if (!IncomingTimelineURL(file, error))
        return false;
    std::error_code folderError; // a folder that cannot be made shows in the write's error
    platform::paths::createPrivateFolder(file.parent_path(), folderError);
    return platform::files::writeAtomically(file, std::string_view(data.constData(), size_t(data.size())), error);
}

} // namespace

MirandelExtensionViewController::MirandelExtensionViewController(platform::proext::ProExtensionHost* hostSingleton)
    : m_hostSingleton(hostSingleton)
{
}

// Observers go first, because their callbacks use this object. If the host has already deleted the
// view, m_view is null and the delete does nothing.
MirandelExtensionViewController::~MirandelExtensionViewController()
{
    disconnect();
    delete m_view.data();
}

void MirandelExtensionViewController::disconnect()
{
    if (m_timeline)
        m_timeline->removeTimelineObserver(this);
    // Cleared so that a second call does not remove the observer again, and so that queued seeks
    // find no timeline to move.
    m_timeline = nullptr;
    platform::notify::removeObserver(m_seekToken);
    platform::notify::removeObserver(m_requestToken);
    m_seekToken = m_requestToken = 0;
}

// The view is built on the first request and kept. Once the host deletes it, m_view turns null by
// itself and the next request builds and connects a new one.
QWidget* MirandelExtensionViewController::view()
{
    if (!m_view) {
        loadView();
        viewDidLoad();
    }
    return m_view;
}

// Every widget is a child of root, so deleting root takes them all along and turns m_project and
// m_status null. Root itself starts without a parent.
void MirandelExtensionViewController::loadView()
{
    auto* const root = new QWidget();
    root->resize(kRootWidth, kRootHeight);
    auto* const layout = new QVBoxLayout(root);
    layout->setContentsMargins(kMargin, kMargin, kMargin, 0);
    layout->setSpacing(0);

    QWidget* const logo = makeLogo(root);
    logo->setObjectName(QStringLiteral("logo"));
    layout->addWidget(logo, 0, Qt::AlignLeft);
    layout->addSpacing(kBelowLogo);

    m_project = secondaryLabel(QString::fromUtf8(kNoProject), root);
    m_project->setObjectName(QStringLiteral("project"));
    layout->addWidget(m_project, 0, Qt::AlignLeft);
    layout->addSpacing(kGap);

    auto* const dropView = new MirandelDropView(root);
    dropView->setObjectName(QStringLiteral("dropView"));
    dropView->setFixedHeight(kDropHeight);
    // The panel owns the drop view, and the controller deletes the panel: the block dies first.
    dropView->setDropped([this](const QByteArray& data) { receiveProject(data); });
    layout->addWidget(dropView);
    layout->addSpacing(kGap);

    auto* const button = new QPushButton(QStringLiteral("Open Quorin Pro"), root);
    button->setObjectName(QStringLiteral("openButton"));
    // m_mainQueue is the connection's context, so the connection ends when that object is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, &m_mainQueue, [this] { openMirandel(); });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addSpacing(kGap);

    m_status = secondaryLabel(QString::fromUtf8(kInstructions), root);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    QFont font = m_status->font();
    font.setPixelSize(kStatusFontPixels);
    m_status->setFont(font);
    layout->addWidget(m_status);
    // Takes up spare height, so the rows keep their spacing at the top when the panel grows.
    layout->addStretch(1);

    m_view = root;
}

void MirandelExtensionViewController::viewDidLoad()
{
    // A host that deleted the view and asks again gets a new one, connected once.
    disconnect();
    // With no host, or one that gives no FCPXHost, m_timeline stays null: drops and the button
    // still work, seeks do nothing and no playhead is posted.
    platform::proext::FCPXHost* const host = m_hostSingleton ? m_hostSingleton->asFCPXHost() : nullptr;
    if (host)
        m_timeline = host->timeline();
    if (m_timeline)
        m_timeline->addTimelineObserver(this);
    // Called directly so that a sequence that is already open shows in the label at once; it also
    // posts the current playhead.
    activeSequenceChanged();
    m_seekToken = platform::notify::addObserver(
        FinalCutLink::seekRequested, [this](const std::string&, const std::string& object) { seek(object); });
    m_requestToken = platform::notify::addObserver(
        FinalCutLink::playheadRequested, [this](const std::string&, const std::string&) { playheadRequested(); });
}

void MirandelExtensionViewController::setStatus(const QString& text)
{
    // The label is gone if the host deleted the view while the controller lives on.
    if (m_status)
        m_status->setText(text);
}

// Delivery is queued even when the caller is already on that thread, so the work does not run
// inside the call that asked for it.
template<typename Work> void MirandelExtensionViewController::onMainQueue(Work work)
{
    QMetaObject::invokeMethod(&m_mainQueue, std::move(work), Qt::QueuedConnection);
}

// The file has to be in place before the link is opened, since the link is what sends the
// application to it. A failed write shows its reason and opens nothing.
void MirandelExtensionViewController::receiveProject(const QByteArray& data)
{
    std::error_code error;
    if (!writeIncoming(data, error)) {
        setStatus(QString::fromUtf8(kNotSent).arg(QString::fromStdString(error.message())));
        return;
    }
    // Set before the link is opened, so that a failure reported by openURL replaces this text and
    // not the other way round.
    setStatus(QString::fromUtf8(kSent));
    openURL(FinalCutLink::linkURL(FinalCutLink::importHost));
}

void MirandelExtensionViewController::openMirandel() { openURL(FinalCutLink::linkURL(FinalCutLink::openHost)); }

void MirandelExtensionViewController::openURL(const std::string& url)
{
    // The desktop's answer comes later; a failed hand-over replaces whatever the status says then.
    platform::urls::open(url, &m_mainQueue, [this](bool opened) {
        if (!opened)
            setStatus(QString::fromUtf8(kNotInstalled));
    });
}

// Also passes on the playhead, because its position in a newly active sequence has nothing to do
// with the last one posted.
void MirandelExtensionViewController::activeSequenceChanged()
{
    const auto sequence = m_timeline ? m_timeline->activeSequence() : std::nullopt;
    if (m_project)
        m_project->setText(sequence ? QString::fromStdString(sequence->name) : QString::fromUtf8(kNoProject));
    playheadTimeChanged();
}

void MirandelExtensionViewController::playheadTimeChanged()
{
    const auto sequence = m_timeline ? m_timeline->activeSequence() : std::nullopt;
    if (!sequence)
        return;
    // The position is sent relative to the sequence's start: a playhead at 3612.5 s in a sequence
    // that starts at 3600 s is sent as 12.5.
    const double seconds = (m_timeline->playheadTime() - sequence->startTime).seconds();
    if (!std::isfinite(seconds))
        return;
    platform::notify::post(FinalCutLink::playheadChanged, FinalCutLink::playheadText(seconds));
}

// The copy handed over earlier no longer matches, so the user is asked for a new drag and the
// application is told which sequence changed. The name is empty when none is active.
void MirandelExtensionViewController::sequenceTimeRangeChanged()
{
    setStatus(QString::fromUtf8(kLengthChanged));
    const auto sequence = m_timeline ? m_timeline->activeSequence() : std::nullopt;
    platform::notify::post(FinalCutLink::timelineEdited, sequence ? sequence->name : std::string());
}

// Answers with the same notification as a playhead move, so the application needs only one way to
// receive positions.
void MirandelExtensionViewController::playheadRequested()
{
    onMainQueue([this] { playheadTimeChanged(); });
}

void MirandelExtensionViewController::seek(const std::string& object)
{
    const auto sequence = m_timeline ? m_timeline->activeSequence() : std::nullopt;
    // Any process may post a seek: text that is no number seeks to the start, and only finite
    // times move the playhead.
    const auto seconds = FinalCutLink::readLeadingSeconds(object);
    if (!sequence || !seconds)
        return;
    // The target uses the sequence's own timescale: a frame duration of 1001/24000 gives 24000. A
    // zero or negative one cannot divide a second and gives way to the default.
    const std::int32_t timescale =
        sequence->frameDuration.timescale > 0 ? sequence->frameDuration.timescale : kDefaultSeekTimescale;
    // Undoes the subtraction in playheadTimeChanged: a request for 12.5 in a sequence that starts
    // at 3600 s aims at 3612.5 s.
    const MediaTime target = sequence->startTime + MediaTime::fromSeconds(*seconds, timescale);
    if (!target.valid())
        return;
    // The target is copied into the work, but m_timeline is looked at again when it runs, as
    // disconnect may have cleared it in between.
    onMainQueue([this, target] {
        if (m_timeline)
            m_timeline->movePlayheadTo(target);
    });
}

} // namespace extension
