/*
 * Starts external programs with posix_spawn in two ways. runTool gives the child a pipe and a
 * process group, reads the pipe until it ends or the deadline passes, then reaps the child itself.
 * startTool only launches, and its caller hands the returned id to waitForTool. The program is
 * named by path, without a search of PATH.
 */
#include "platform/system/ToolRunner.hpp"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::system {

namespace {

using Clock = std::chrono::steady_clock;

// The program and its arguments as posix_spawn takes them; they point into the strings given.
std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    // posix_spawn wants non-const pointers but does not write through them; the strings must
    // outlive the vector.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// On success the caller owns readEnd and must close it; on -1 nothing is left open.
pid_t spawnWithPipe(const std::string& program, const std::vector<std::string>& arguments, int& readEnd)
{
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the dup2 copy on its standard
    // output loses that flag and survives.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv = argumentVector(program, arguments);
    // A group of its own, so a time-out also stops what the tool started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ) != 0)
        child = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // The parent has given up its write end by now; while it held one, the reader would never see
    // the end of the pipe.
    if (child < 0)
        ::close(pipeEnds[0]);
    readEnd = pipeEnds[0];
    return child;
}

// Reads to the end of the pipe or the deadline; false at the deadline.
bool readUntil(int readEnd, Clock::time_point deadline, std::string& output)
{
    char buffer[4096];
    while (true) {
        // Worked out anew on each pass, so interruptions and small reads do not extend the time.
        // Less than one millisecond rounds down to 0 and counts as the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{readEnd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // 0 means poll ran out of time; an error ends the reading without being called a time-out.
        if (ready <= 0)
            return ready == 0 ? false : true;
        const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return true;
        output.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                   std::chrono::milliseconds timeout)
{
    ToolResult result;
    int readEnd = -1;
    const pid_t child = spawnWithPipe(program, arguments, readEnd);
    if (child < 0)
        return result;
    result.started = true;
    // One deadline covers both the reading and the wait for the exit.
    const Clock::time_point deadline = Clock::now() + timeout;
    result.timedOut = !readUntil(readEnd, deadline, result.output);
    ::close(readEnd);
    int status = 0;
    // A tool may close its output and keep running: the deadline holds for its exit too.
    pid_t waited = 0;
    while (!result.timedOut && (waited = ::waitpid(child, &status, WNOHANG)) == 0) {
        if (Clock::now() >= deadline)
            result.timedOut = true;
        else
            ::usleep(5000);
    }
    // The group id equals the child's id, so the negative id reaches the whole group. The blocking
    // wait afterwards reaps the child, which would otherwise stay a zombie.
    if (result.timedOut) {
        ::kill(-child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    } else if (waited == child && WIFEXITED(status)) {
        // An end by a signal leaves exitCode at -1.
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

// The child stays in this process's group and has no deadline.
int startTool(const std::string& program, const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv = argumentVector(program, arguments);
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

int waitForTool(int process)
{
    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(process, &status, 0)) < 0 && errno == EINTR) { }
    // A failed wait, such as for an id already reaped, also gives -1.
    return waited == process && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace platform::system
