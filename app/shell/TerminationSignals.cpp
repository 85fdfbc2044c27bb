/*
 * Turns termination signals into an ordinary quit of the event loop. The handler only notes the
 * signal and writes one byte to a socket; a notifier on the other end wakes the loop, which logs
 * and quits outside the handler, where such calls are allowed.
 */
#include "app/shell/TerminationSignals.hpp"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

#include "app/shell/Diagnostics.hpp"

namespace termination_signals {
namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// The handler's end and the event loop's end of a socket pair: a handler may only write(2).
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;

void handle(int signal)
{
    if (g_received != 0) {
        // Asked twice: the user means it.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its handler runs, so this one is delivered on return and
        // then takes the default action, ending the process.
        std::raise(signal);
        return;
    }
    g_received = signal;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

} // namespace

void quitOnTermination()
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    // The socket pair and its reader are in place before the handlers are installed, so the first
    // signal already has somewhere to go.
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        if (::read(g_pipe[1], &byte, 1) != 1)
            return;
        Diagnostics::log("Quitting on signal " + std::to_string(int(byte)));
        QCoreApplication::quit();
    });
    struct sigaction action { };
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace termination_signals
