#pragma once
// A session bus of this test process's own. Tests of the link's fixed names (notification names,
// the editor's bus name) would otherwise meet the tests running beside them under the suite's one
// dbus-run-session. Call usePrivateSessionBus() before anything connects to the session bus; the
// bus daemon lives until the process ends, and child processes inherit its address. The daemon
// ends with the process however it ends (setpriv's parent-death signal) and holds none of its
// output: a test that dies must not leave it holding the pipe that ctest reads to its end.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("no pipe for dbus-daemon");
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        ::posix_spawn_file_actions_addclose(&actions, out[0]);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char program[] = "setpriv";
        char deathSignal[] = "--pdeathsig=TERM";
        char separator[] = "--";
        char daemon[] = "dbus-daemon";
        char session[] = "--session";
        char nofork[] = "--nofork";
        char print[] = "--print-address";
        char* argv[] = {program, deathSignal, separator, daemon, session, nofork, print, nullptr};
        const int spawned = ::posix_spawnp(&m_daemon, program, &actions, nullptr, argv, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            throw std::runtime_error("dbus-daemon cannot be started");
        }
        const std::string address = firstLine(out[0]);
        ::close(out[0]);
        if (address.empty())
            throw std::runtime_error("dbus-daemon printed no address");
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~PrivateSessionBus()
    {
        ::kill(m_daemon, SIGTERM);
        ::waitpid(m_daemon, nullptr, 0);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    pid_t daemon() const { return m_daemon; }

private:
    static std::string firstLine(int fd)
    {
        std::string line;
        char c = 0;
        while (::read(fd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    pid_t m_daemon = -1;
};

inline void usePrivateSessionBus() { static PrivateSessionBus bus; }

} // namespace testing_support
