/*
 * Drives the panel and the simulated timeline from lines of text. The socket notifier calls
 * readInput, which cuts the input into lines; run splits each into words and command picks the
 * action. Moves of the playhead are reported through the callback set in the constructor, whether
 * they come from a command, the play timer or the panel. Everything runs in the Qt event loop, so
 * the timeline and the panel must outlive this object.
 */
#include "tools/proexthost/HostCommands.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>
#include <charconv>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include "platform/paths/Files.hpp"

namespace proexthost {
namespace {

using platform::proext::MediaTime;

constexpr size_t kReadChunk = 4096;

// Splits at white space with no quoting, so a file name with a space in it cannot be given. A
// blank line gives no words, and run ignores it.
std::vector<std::string> split(const std::string& line)
{
    std::istringstream words(line);
    std::vector<std::string> result;
    for (std::string word; words >> word;)
        result.push_back(word);
    return result;
}

// The whole word must be the number: "-3" is read, "3x" and "+3" are not. The value counts only
// when this returns true.
template<typename Number> bool parse(const std::string& text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Takes the first descendant that accepts drops; the panel itself is not tried.
QWidget* dropTarget(QWidget& panel)
{
    for (QWidget* const widget : panel.findChildren<QWidget*>())
        if (widget->acceptDrops())
            return widget;
    return nullptr;
}

// Finds the label by its object name; without one the text is empty, so state still prints its
// line.
QString labelText(QWidget& panel, const char* name)
{
    const QLabel* const label = panel.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

std::string timeText(const MediaTime& time)
{
    return std::to_string(time.value) + "/" + std::to_string(time.timescale);
}

} // namespace

// The flush matters when output goes to a pipe, where a driver waiting for the line would
// otherwise wait on the buffer.
void report(const std::string& line) { std::cout << line << std::endl; }

HostCommands::HostCommands(SimulatedTimeline& timeline, QWidget& panel)
    : m_timeline(timeline), m_panel(panel), m_input(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&m_input, &QSocketNotifier::activated, this, &HostCommands::readInput);
    // step returns false once the playhead cannot go further, which ends playing at the sequence's
    // end.
    connect(&m_player, &QTimer::timeout, this, [this] {
        if (!m_timeline.step(1))
            m_player.stop();
    });
    // The callback captures nothing, so it stays valid in the timeline after this object is gone.
    m_timeline.setMoved([](const MediaTime& playhead) {
        std::ostringstream line;
        line << "playhead " << timeText(playhead) << " " << playhead.seconds();
        report(line.str());
    });
}

void HostCommands::readInput()
{
    char buffer[kReadChunk];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Both end of input and a read error land here. At end of input the descriptor stays readable,
    // so the notifier is switched off to keep it from firing again.
    if (got <= 0) {
        // The driver went away: nothing more can be asked of this host.
        m_input.setEnabled(false);
        QApplication::quit();
        return;
    }
    m_pending.append(buffer, size_t(got));
    // One read may bring several lines or part of one: after "mo", the rest "ve 2" and a newline
    // complete "move 2". The line is taken out of m_pending before it runs.
    for (size_t end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
        const std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        run(line);
    }
}

void HostCommands::run(const std::string& line)
{
    const std::vector<std::string> words = split(line);
    if (!words.empty())
        command(words);
}

// Zero means no playing, which is what main passes without --play. Starting again while playing
// replaces the interval.
void HostCommands::play(int milliseconds)
{
    if (milliseconds > 0)
        m_player.start(milliseconds);
}

// A known name with the wrong number of words or an unreadable number falls through to the error
// at the end. A drop needs an odd count: "drop T1 F1 T2 F2" is five words.
void HostCommands::command(const std::vector<std::string>& words)
{
    const std::string& name = words.front();
    int number = 0;
    double seconds = 0;
    const bool one = words.size() == 2;
    if ((name == "move" || name == "length") && one && parse(words[1], seconds))
        timeCommand(name, seconds);
    else if (name == "step" && one && parse(words[1], number))
        m_timeline.step(number);
    else if (name == "play" && one && parse(words[1], number) && number > 0)
        play(number);
    else if (name == "pause")
        m_player.stop();
    else if (name == "drop" && words.size() >= 3 && words.size() % 2 == 1)
        drop(words);
    else if (name == "click" && one)
        click(words[1]);
    else if (name == "state")
        state();
    else if (name == "snapshot" && one)
        snapshot(words[1]);
    else if (name == "quit")
        QApplication::quit();
    else
        report("error cannot run: " + name);
}

void HostCommands::timeCommand(const std::string& name, double seconds)
{
    const auto sequence = m_timeline.activeSequence();
    if (!sequence) {
        report("error no sequence");
        return;
    }
    // Seconds are put on the timescale of the frame duration. A move counts from the sequence's
    // start: with a start of 3600 s, "move 2" goes to 3602 s. Times beyond the sequence are
    // clamped, not refused.
    const MediaTime time = MediaTime::fromSeconds(seconds, sequence->frameDuration.timescale);
    const bool done =
        name == "move" ? m_timeline.movePlayheadTo(sequence->startTime + time) : m_timeline.changeLength(time);
    if (!done)
        report("error refused: " + name);
}

// All files are read before any event is sent, so the panel sees nothing of a drag whose file
// cannot be read. sendEvent returns only after the event is handled, so the data and events can
// live on the stack.
void HostCommands::drop(const std::vector<std::string>& words)
{
    QWidget* const target = dropTarget(m_panel);
    if (!target) {
        report("error the panel has no drop target");
        return;
    }
    QMimeData data;
    for (size_t at = 1; at + 1 < words.size(); at += 2) {
        std::string bytes;
        std::error_code error;
        if (!platform::files::readWhole(words[at + 1], bytes, error, platform::files::kMaxDocumentBytes)) {
            report("error " + words[at + 1] + ": " + error.message());
            return;
        }
        data.setData(QString::fromStdString(words[at]), QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // As in a real drag, a target that refuses the enter event gets no drop.
    if (!enter.isAccepted()) {
        report("drop refused");
        return;
    }
    QDropEvent dropped(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    report(dropped.isAccepted() ? "drop accepted" : "drop refused");
}

// Spaces are removed from a copy of the button's text because a command's words cannot contain
// any: "Open File" is pressed by "click OpenFile".
void HostCommands::click(const std::string& text)
{
    for (QAbstractButton* const button : m_panel.findChildren<QAbstractButton*>())
        if (button->text().remove(QLatin1Char(' ')) == QString::fromStdString(text)) {
            // Returns straight after the press, as the handler may change the panel's buttons. Qt
            // ignores click() on a disabled button, and nothing is reported then.
            button->click();
            return;
        }
    report("error no button " + text);
}

void HostCommands::snapshot(const std::string& file)
{
    if (!m_panel.grab().save(QString::fromStdString(file), "PNG"))
        report("error cannot write " + file);
}

void HostCommands::state()
{
    report("project " + labelText(m_panel, "project").toStdString());
    report("status " + labelText(m_panel, "status").toStdString());
    report("playhead " + timeText(m_timeline.playheadTime()));
}

} // namespace proexthost
