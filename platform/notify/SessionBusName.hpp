#pragma once
// Holds a well-known name on the D-Bus session bus for the life of the object. Use on the thread
// of the QCoreApplication, which must exist. One holder of a name per process: the bus counts a
// second request from the same process as held, and the first holder to end gives the name back.

#include <string>

namespace platform::notify {

class SessionBusName {
public:
    // Asks for the name without queueing and without letting another process take it over; when
    // it is taken or there is no bus, the object holds nothing and error() says why.
    explicit SessionBusName(std::string name);
    ~SessionBusName(); // gives the name back
    SessionBusName(const SessionBusName&) = delete;
    SessionBusName& operator=(const SessionBusName&) = delete;

    bool held() const { return m_held; }
    const std::string& error() const { return m_error; }

private:
    std::string m_name;
    bool m_held = false;
    std::string m_error;
};

} // namespace platform::notify
