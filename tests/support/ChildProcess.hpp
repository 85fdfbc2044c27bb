#pragma once
// Runs a helper program in a child process with a few environment variables changed, for tests that
// need a second process (a reader, a writer, a crash).

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

struct ChildStatus {
    bool exited = false;
    int exitCode = -1;
    bool signaled = false;
    int signal = 0;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

namespace detail {

inline pid_t spawnChild(const std::string& program, const std::vector<std::string>& arguments,
                        const Environment& changes, const std::vector<std::string>& removed,
                        const posix_spawn_file_actions_t* actions)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : changes)
            replaced = replaced || text.starts_with(name + "=");
        for (const std::string& name : removed)
            replaced = replaced || text.starts_with(name + "=");
        if (!replaced)
            environment.push_back(text);
    }
    for (const auto& [name, value] : changes)
        environment.push_back(name + "=" + value);

    // Through setpriv, which gives the program a parent-death signal and then becomes it: a test
    // that dies takes its children along, and none is left holding the output ctest reads. The
    // program must exist: setpriv would start and then fail in its place.
    if (::access(program.c_str(), X_OK) != 0)
        return -1;
    std::string setpriv = "setpriv", deathSignal = "--pdeathsig=KILL", separator = "--";
    std::vector<char*> argv{setpriv.data(), deathSignal.data(), separator.data(), const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t child = -1;
    if (::posix_spawnp(&child, setpriv.c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return child;
}

} // namespace detail

// Starts program (a path) with the arguments and this process's environment with the given
// variables replaced or added. Returns the child's id, or -1 when it could not be started. The
// child ends when the thread that started it ends. posix_spawn, not a fork: ThreadSanitizer's
// runtime of clang 14 dies in the child of the clone that QProcess makes.
inline pid_t startChild(const std::string& program, const std::vector<std::string>& arguments,
                        const Environment& changes = {})
{
    return detail::spawnChild(program, arguments, changes, {}, nullptr);
}

inline ChildStatus waitChild(pid_t child)
{
    ChildStatus result;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signaled = true;
        result.signal = WTERMSIG(status);
    }
    return result;
}

inline ChildStatus runChild(const std::string& program, const std::vector<std::string>& arguments,
                            const Environment& changes = {})
{
    return waitChild(startChild(program, arguments, changes));
}

// What a child wrote to its standard output and error, and how it ended.
struct ChildOutput {
    bool finished = false; // false when it was killed at the time-out
    ChildStatus status;
    std::string out;
    std::string err;
};

// Runs program as startChild does, without the `removed` variables, collecting what it writes, for
// at most `timeout`; `whileWaiting` runs between looks (a test's event loop, when the child talks
// to this process). A child still running at the time-out is killed.
inline ChildOutput collectChild(const std::string& program, const std::vector<std::string>& arguments,
                                const Environment& changes, std::chrono::milliseconds timeout,
                                const std::function<void()>& whileWaiting = {},
                                const std::vector<std::string>& removed = {})
{
    ChildOutput result;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const pid_t child = detail::spawnChild(program, arguments, changes, removed, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (child < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int status = 0;
    bool exited = false;
    while (!exited || ends[0].fd >= 0 || ends[1].fd >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        if (::poll(ends, 2, 10) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (ends[i].fd < 0 || ends[i].revents == 0)
                    continue;
                char buffer[4096];
                const ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    texts[i]->append(buffer, size_t(got));
                } else if (got == 0 || errno != EINTR) {
                    ::close(ends[i].fd);
                    ends[i].fd = -1;
                }
            }
        }
        if (whileWaiting)
            whileWaiting();
        if (!exited && ::waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            result.finished = true;
            if (WIFEXITED(status)) {
                result.status.exited = true;
                result.status.exitCode = WEXITSTATUS(status);
            } else if (WIFSIGNALED(status)) {
                result.status.signaled = true;
                result.status.signal = WTERMSIG(status);
            }
        }
    }
    for (const pollfd& end : ends)
        if (end.fd >= 0)
            ::close(end.fd);
    return result;
}

// A child that the test talks to while it runs: its standard input, output and error are pipes of
// this process. Ends the child (SIGKILL) when it goes, if it still runs.
class RunningChild {
public:
    RunningChild() = default;
    ~RunningChild()
    {
        if (m_child > 0 && !m_finished) {
            ::kill(m_child, SIGKILL);
            reap(0);
        }
        for (int* fd : {&m_in, &m_out, &m_err})
            if (*fd >= 0)
                ::close(*fd);
    }
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    // False when the program cannot be started.
    bool start(const std::string& program, const std::vector<std::string>& arguments, const Environment& changes,
               const std::vector<std::string>& removed = {})
    {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        m_child = detail::spawnChild(program, arguments, changes, removed, &actions);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        m_in = in[1];
        m_out = out[0];
        m_err = err[0];
        for (int fd : {m_out, m_err})
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::signal(SIGPIPE, SIG_IGN);
        return m_child > 0;
    }

    void write(const std::string& bytes)
    {
        for (size_t done = 0; m_in >= 0 && done < bytes.size();) {
            const ssize_t wrote = ::write(m_in, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return;
            done += size_t(wrote);
        }
    }

    // What it wrote to its standard output since the last call; never waits.
    std::string takeOutput()
    {
        drain();
        return std::exchange(m_output, {});
    }
    // Everything it wrote to its standard error so far.
    const std::string& readAllStandardError()
    {
        drain();
        return m_error;
    }

    bool running()
    {
        drain();
        reap(WNOHANG);
        return m_child > 0 && !m_finished;
    }
    bool waitForFinished(int milliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (running() && std::chrono::steady_clock::now() < deadline)
            ::usleep(5000);
        return m_finished;
    }
    void kill()
    {
        if (m_child > 0 && !m_finished)
            ::kill(m_child, SIGKILL);
    }
    // -1 unless it exited normally.
    int exitCode() const { return m_status.exited ? m_status.exitCode : -1; }

private:
    void drain()
    {
        char buffer[4096];
        for (auto [fd, text] : {std::pair{&m_out, &m_output}, std::pair{&m_err, &m_error}}) {
            while (*fd >= 0) {
                const ssize_t got = ::read(*fd, buffer, sizeof buffer);
                if (got > 0) {
                    text->append(buffer, size_t(got));
                    continue;
                }
                if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ::close(*fd);
                    *fd = -1;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                break;
            }
        }
    }
    void reap(int options)
    {
        int status = 0;
        if (m_child <= 0 || m_finished || ::waitpid(m_child, &status, options) != m_child)
            return;
        m_finished = true;
        m_status.exited = WIFEXITED(status);
        m_status.exitCode = m_status.exited ? WEXITSTATUS(status) : -1;
        m_status.signaled = WIFSIGNALED(status);
        m_status.signal = m_status.signaled ? WTERMSIG(status) : 0;
    }

    pid_t m_child = -1;
    bool m_finished = false;
    ChildStatus m_status;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_output;
    std::string m_error;
};

} // namespace testing_support
