#pragma once
// The host's command line on standard input, one command a line, and its report on standard
// output, one event a line:
//
//   move SECONDS            playhead to the sequence start + SECONDS
//   step FRAMES             playhead by whole frames (negative: back)
//   play MILLISECONDS       a frame forward at that interval, until the end or pause
//   pause
//   length SECONDS          an edit that gives the sequence that length
//   drop TYPE FILE ...      drags FILE's bytes as TYPE (several pairs: one drag) onto the panel
//   click TEXT              presses the panel's button with that text, spaces left out
//   state                   prints "project ...", "status ..." and "playhead ..."
//   snapshot FILE           saves the panel as it looks now as a PNG image
//   quit
//
// Events: "playhead VALUE/TIMESCALE SECONDS" after every move, "drop accepted" or "drop refused",
// "error ..." for a command that cannot be carried out.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <string>
#include <vector>

#include "tools/proexthost/SimulatedTimeline.hpp"

class QWidget;

namespace proexthost {

class HostCommands : public QObject {
    Q_OBJECT

public:
    HostCommands(SimulatedTimeline& timeline, QWidget& panel);

    void run(const std::string& line);
    void play(int milliseconds);

private:
    void readInput();
    void command(const std::vector<std::string>& words);
    void timeCommand(const std::string& name, double seconds);
    void drop(const std::vector<std::string>& words);
    void click(const std::string& text);
    void state();
    void snapshot(const std::string& file);

    SimulatedTimeline& m_timeline;
    QWidget& m_panel;
    QSocketNotifier m_input;
    QTimer m_player;
    std::string m_pending; // input after the last complete line
};

// What every event line goes through: printed and flushed at once.
void report(const std::string& line);

} // namespace proexthost
