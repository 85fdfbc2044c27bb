#pragma once
// One run of proexthost as the editor would run it: a user database of its own (through
// nss_wrapper), a recording xdg-open, and its command line and output driven from the test.

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "tests/extension/ExtensionTestSupport.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempDir.hpp"

namespace extension_tests {

using testing_support::readFile;
using testing_support::waitUntil;

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// One proexthost run. Its user database (through nss_wrapper) puts the user's home in a folder of
// the test's own, apart from the $HOME it is given; xdg-open is a recorder of the URLs asked for.
class Host {
public:
    enum class Opener { recorder, none };

    using Environment = std::vector<std::pair<QString, QString>>;

    // databaseHome: the home the user database gives, when not the test's account folder; more:
    // variables set for the host and what it starts (OPEN_WITH: a program the recorder then runs).
    explicit Host(const std::vector<std::string>& arguments, Opener opener = Opener::recorder,
                  std::optional<std::string> databaseHome = std::nullopt, const Environment& more = {})
        : m_databaseHome(databaseHome.value_or(m_account.string()))
    {
        extension_tests::widgetApplication();
        std::filesystem::create_directories(m_account);
        std::filesystem::create_directories(m_environmentHome);
        std::filesystem::create_directories(m_folder / "bin");
        writeUserDatabase();
        if (opener == Opener::recorder)
            writeOpener();

        // Without the recorder, nothing on the path opens URLs.
        const std::string bin = (m_folder / "bin").string();
        const char* path = std::getenv("PATH");
        testing_support::Environment environment{
            {"HOME", m_environmentHome.string()},
            {"LD_PRELOAD", NSS_WRAPPER_LIBRARY},
            {"NSS_WRAPPER_PASSWD", (m_folder / "passwd").string()},
            {"NSS_WRAPPER_GROUP", (m_folder / "group").string()},
            {"PATH", opener == Opener::none ? bin : bin + ":" + (path ? path : "/usr/bin:/bin")},
            {"OPENED_LOG", m_opened.string()}};
        for (const auto& variable : more) {
            const std::string name = variable.first.toStdString();
            std::erase_if(environment, [&](const auto& entry) { return entry.first == name; });
            environment.emplace_back(name, variable.second.toStdString());
            if (name == "XDG_DATA_HOME")
                m_dataHome = variable.second.toStdString();
        }
        // Without a data folder of its own the host's is the one of the user database's home.
        std::vector<std::string> removed{"OPEN_WITH"};
        if (std::none_of(more.begin(), more.end(), [](const auto& variable) { return variable.first == "XDG_DATA_HOME"; }))
            removed.emplace_back("XDG_DATA_HOME");
        m_process.start(PROEXTHOST, arguments, environment, removed);
        m_ready = line("ready").has_value();
    }

    ~Host()
    {
        if (m_process.running()) {
            send("quit");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    bool ready() const { return m_ready; }
    void send(const std::string& command) { m_process.write(command + "\n"); }

    // The first line from `from` on that starts with the prefix, waited for.
    std::optional<std::string> line(const std::string& prefix, size_t* from = nullptr)
    {
        size_t start = from ? *from : 0;
        std::optional<std::string> found;
        waitUntil([&] {
            const bool running = m_process.running();
            takeLines();
            for (; start < m_lines.size(); ++start)
                if (m_lines[start].starts_with(prefix)) {
                    found = m_lines[start];
                    if (from)
                        *from = start + 1;
                    return true;
                }
            return !running;
        });
        return found;
    }
    // Drags the bytes as that type onto the panel; returns the host's answer, "drop accepted" or
    // "drop refused".
    std::string drop(const std::string& type, const std::string& bytes)
    {
        const std::filesystem::path file = m_folder / ("drag-" + std::to_string(++m_drags));
        std::ofstream(file, std::ios::binary) << bytes;
        size_t from = output().size();
        send("drop " + type + " " + file.string());
        return line("drop ", &from).value_or("(no answer)");
    }
    // Asks for the state and returns its line for `what` ("project", "status", "playhead").
    std::string state(const std::string& what)
    {
        size_t from = output().size();
        send("state");
        return line(what + " ", &from).value_or("(none)").substr(what.size() + 1);
    }

    std::vector<std::string> opened() const { return lines(readFile(m_opened)); }
    bool waitForOpened(size_t count)
    {
        return waitUntil([&] { return opened().size() >= count; });
    }

    std::filesystem::path incoming() const { return m_dataHome / "Quorin Pro/Final Cut/incoming.fcpxml"; }
    const std::filesystem::path& folder() const { return m_folder.path(); }
    const std::filesystem::path& environmentHome() const { return m_environmentHome; }
    testing_support::RunningChild& process() { return m_process; }
    const std::vector<std::string>& output()
    {
        takeLines();
        return m_lines;
    }

private:
    // Its output so far, cut into lines.
    void takeLines()
    {
        m_buffer += m_process.takeOutput();
        for (size_t end = m_buffer.find('\n'); end != std::string::npos; end = m_buffer.find('\n')) {
            m_lines.push_back(m_buffer.substr(0, end));
            m_buffer.erase(0, end + 1);
        }
    }
    void writeUserDatabase() const
    {
        const std::string uid = std::to_string(::getuid());
        const std::string gid = std::to_string(::getgid());
        std::ofstream(m_folder / "passwd")
            << "editor:x:" << uid << ":" << gid << ":Editor:" << m_databaseHome << ":/bin/sh\n";
        std::ofstream(m_folder / "group") << "editors:x:" << gid << ":\n";
    }
    void writeOpener() const
    {
        const std::filesystem::path script = m_folder / "bin" / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$OPENED_LOG\"\n"
                                 "[ -z \"$OPEN_WITH\" ] || exec \"$OPEN_WITH\" \"$@\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    testing_support::TempDir m_folder;
    std::filesystem::path m_account = m_folder / "account";
    std::filesystem::path m_environmentHome = m_folder / "environment-home";
    std::filesystem::path m_opened = m_folder / "opened";
    std::filesystem::path m_dataHome = m_account / ".local/share";
    std::string m_databaseHome;
    testing_support::RunningChild m_process;
    std::string m_buffer;
    std::vector<std::string> m_lines;
    bool m_ready = false;
    int m_drags = 0;
};

} // namespace extension_tests
