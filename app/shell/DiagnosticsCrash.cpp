#include "app/shell/DiagnosticsCrash.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include "app/shell/DiagnosticsLog.hpp"
#include "platform/paths/Files.hpp"

namespace Diagnostics::crash {
namespace {

constexpr int kMaxFrames = 128;
constexpr size_t kAlternateStackSize = 64 * 1024;

struct FatalSignal {
    int number;
    const char* name;
};
constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"},
};

std::atomic<int> g_logDescriptor{-1};
std::atomic<long> g_offset{0};
std::atomic<bool> g_installed{false};
// Only the terminate handler reads it, and install sets it before that handler exists.
std::filesystem::path* g_folder = nullptr;

void writeText(int fd, const char* text) { platform::files::writeAll(fd, std::string_view(text, std::strlen(text))); }

void writeNumber(int fd, int value)
{
    char digits[16];
    int length = 0;
    unsigned magnitude = unsigned(value < 0 ? -value : value);
    do {
        digits[length++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && length < int(sizeof digits));
    char text[18];
    int p = 0;
    if (value < 0)
        text[p++] = '-';
    while (length > 0)
        text[p++] = digits[--length];
    platform::files::writeAll(fd, std::string_view(text, size_t(p)));
}

const char* signalName(int number)
{
    for (const FatalSignal& s : kFatalSignals)
        if (s.number == number)
            return s.name;
    return "signal";
}

// Runs on the faulting thread, possibly on the alternate stack: only async-signal-safe calls.
void onFatalSignal(int number)
{
    const int fd = g_logDescriptor.load();
    if (fd >= 0) {
        char stamp[kTimestampCapacity];
        const size_t length = formatTimestamp(std::time(nullptr), g_offset.load(), stamp);
        platform::files::writeAll(fd, std::string_view(stamp, length));
        writeText(fd, "  Fatal signal ");
        writeText(fd, signalName(number));
        writeText(fd, " (");
        writeNumber(fd, number);
        writeText(fd, ")\n");
        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
    }
    // The handler was installed with SA_RESETHAND: the default action ends the process, with a core
    // dump where the system keeps them.
    ::raise(number);
}

std::string demangled(const char* name)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                               &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

std::string callStack()
{
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    const std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    std::string text;
    for (int i = 0; symbols && i < count; ++i) {
        if (i > 0)
            text += '\n';
        text += symbols.get()[i];
    }
    return text;
}

[[noreturn]] void onTerminate()
{
    std::string name = "std::terminate";
    std::string reason = "called without an active exception";
    if (const std::exception_ptr current = std::current_exception()) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        name = type ? demangled(type->name()) : "unknown";
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
            reason.clear();
        }
    }
    if (g_folder)
        writeLine(*g_folder, "Exception: " + name + ": " + reason + "\n" + callStack());
    // The stack is written: let abort end the process without a second report from the signal handler.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void installAlternateStack()
{
    // A stack overflow leaves no room to run the handler on the faulting stack.
    static char* const memory = new char[kAlternateStackSize];
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    ::sigaltstack(&stack, nullptr);
}

} // namespace

void install(const std::filesystem::path& folder)
{
    g_folder = new std::filesystem::path(folder);
    g_installed.store(true);
    noteOffset(localOffset(std::time(nullptr)));
    reopen(folder / kLogName);
    // The first backtrace loads the unwinder, which allocates: do it now rather than in a handler.
    void* frames[1];
    ::backtrace(frames, 1);
    installAlternateStack();
    struct sigaction action { };
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const FatalSignal& s : kFatalSignals)
        ::sigaction(s.number, &action, nullptr);
    std::set_terminate(onTerminate);
}

void reopen(const std::filesystem::path& logFile)
{
    if (!g_installed.load())
        return;
    // install and the writer's first line after a rotation may both get here: one at a time, so that
    // the older file opened first cannot be put over the newer one.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const int previous = g_logDescriptor.load();
    if (previous < 0) {
        g_logDescriptor.store(fd);
        return;
    }
    // Keep the number the handler may be using; it now refers to the new file.
    ::dup3(fd, previous, O_CLOEXEC);
    ::close(fd);
}

void noteOffset(long offset) { g_offset.store(offset); }

} // namespace Diagnostics::crash
