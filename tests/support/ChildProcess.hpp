#pragma once
// Runs a helper program in a child process with a few environment variables changed, for tests that
// need a second process (a reader, a writer, a crash).

#include <string>
#include <utility>
#include <vector>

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

// Starts program with the arguments and this process's environment with the given variables
// replaced or added. Returns the child's id, or -1 when it could not be started.
inline pid_t startChild(const std::string& program, const std::vector<std::string>& arguments,
                        const Environment& changes = {})
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : changes)
            replaced = replaced || text.starts_with(name + "=");
        if (!replaced)
            environment.push_back(text);
    }
    for (const auto& [name, value] : changes)
        environment.push_back(name + "=" + value);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t child = -1;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return child;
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

} // namespace testing_support
