// diagnostics_helper crash <segv|abort|bus|fpe|ill>   start the log, log a line, then die of the signal
// diagnostics_helper throw                            start the log, then leave an exception uncaught
// diagnostics_helper threads <threads> <lines>        start the log, log from many threads, return at once
// diagnostics_helper rotate-then-crash                log past the rotation size, then die of SIGSEGV

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "app/shell/Diagnostics.hpp"

namespace {

int number(std::string_view text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

[[noreturn]] void die(std::string_view how)
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (how == "segv") {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (how == "abort") {
        std::abort();
    } else if (how == "bus") {
        std::raise(SIGBUS);
    } else if (how == "fpe") {
        std::raise(SIGFPE);
    } else if (how == "ill") {
        std::raise(SIGILL);
    }
    std::_Exit(3);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string_view command = argv[1];
    Diagnostics::start();
    if (command == "crash" && argc == 3) {
        Diagnostics::log("before the crash");
        Diagnostics::flush();
        die(argv[2]);
    }
    if (command == "throw") {
        Diagnostics::log("before the exception");
        Diagnostics::flush();
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        throw std::runtime_error("helper failed on purpose");
    }
    if (command == "threads" && argc == 4) {
        std::vector<std::thread> threads;
        const int lines = number(argv[3]);
        for (int t = 0; t < number(argv[2]); ++t)
            threads.emplace_back([t, lines] {
                for (int i = 0; i < lines; ++i)
                    Diagnostics::log("thread " + std::to_string(t) + " line " + std::to_string(i));
            });
        for (std::thread& thread : threads)
            thread.join();
        return 0; // no flush: what is queued must still reach the file
    }
    if (command == "rotate-then-crash") {
        for (int i = 0; i < 1100; ++i)
            Diagnostics::log(std::string(1000, 'x'));
        Diagnostics::flush();
        die("segv");
    }
    return 2;
}
