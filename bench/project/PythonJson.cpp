/*
 * Times one JSON read or write in a python3 child process and returns the seconds it printed. The
 * operation becomes a mode word for an embedded script, the script's standard output comes back
 * through a pipe, and the text is parsed as a number. Failures along the way, from the pipe to the
 * parsing, end as an empty optional, so callers have one case to handle.
 */
#include "bench/project/PythonJson.hpp"

#include <array>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

// The file is parsed before anything is timed, so write mode has its value in memory. The chosen
// operation then runs twice, with the clock around the second run only, and the elapsed seconds
// are the sole output.
constexpr const char* kScript = R"(import json, os, sys, time
path, mode = sys.argv[1], sys.argv[2]
with open(path, encoding='utf-8') as f:
    value = json.loads(f.read())
def read():
    with open(path, encoding='utf-8') as f:
        return json.loads(f.read())
def write():
    out = path + '.python'
    with open(out + '.tmp', 'w', encoding='utf-8') as f:
        f.write(json.dumps(value, indent=2, sort_keys=True, ensure_ascii=False))
        f.flush()
        os.fsync(f.fileno())
    os.replace(out + '.tmp', out)
operation = read if mode == 'read' else write
operation()
start = time.perf_counter()
operation()
print(time.perf_counter() - start)
os.path.exists(path + '.python') and os.remove(path + '.python')
)";

// Runs python3 with arguments (no shell) and returns what it printed, or none when it failed.
std::optional<std::string> runPython(const std::string& file, const char* mode)
{
    int fds[2] = {};
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    // The child turns its standard output into the pipe and becomes python3. Exit code 127 is
    // reached only if that start fails, and the parent treats it like any other failure.
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execlp("python3", "python3", "-c", kScript, file.c_str(), mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string output;
    std::array<char, 256> buffer{};
    // Reading ends when the last write end is closed, which is why the parent closes its own copy
    // first. Draining the pipe before waiting also means the child cannot block on a full pipe.
    for (ssize_t got = 0; (got = ::read(fds[0], buffer.data(), buffer.size())) > 0;)
        output.append(buffer.data(), size_t(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty())
        return std::nullopt;
    return output;
}

} // namespace

std::optional<double> pythonJsonSeconds(const std::filesystem::path& file, PythonJsonOperation operation)
{
    const auto output = runPython(file.string(), operation == PythonJsonOperation::read ? "read" : "write");
    if (!output)
        return std::nullopt;
    char* end = nullptr;
    const double seconds = std::strtod(output->c_str(), &end);
    // Text such as "0.0123\n" parses to 0.0123, the newline being ignored. Output without a
    // leading number is refused, and the negated comparison turns away NaN as well as zero and
    // negative values.
    if (end == output->c_str() || !(seconds > 0.0))
        return std::nullopt;
    return seconds;
}

} // namespace bench
