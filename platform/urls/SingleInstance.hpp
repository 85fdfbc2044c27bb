#pragma once
// One running application per user session. The first start owns a name on the D-Bus session bus
// and receives, through its method OpenURL(s), the URLs that later starts were given; a later start
// hands its URLs over and is told to exit. Use on the thread of the QCoreApplication, which must
// exist; received URLs reach the handler on that thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace platform::urls {

inline constexpr const char* kServiceName = "com.quorinpro.app";
inline constexpr const char* kAppObjectPath = "/com/quorinpro/app";
inline constexpr const char* kAppInterface = "com.quorinpro.app";

class SingleInstance {
public:
    enum class Start {
        running,    // this process is the application: it keeps the name and its handler gets URLs
        handedOver, // another start runs and now has the URLs: this process should exit
    };
    using Handler = std::function<void(const std::string& url)>;

    // Tests pass a service name of their own; the application keeps the default.
    explicit SingleInstance(std::string serviceName = kServiceName);
    ~SingleInstance(); // gives the name back
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the name, or hands `urls` to its owner. When the owner cannot be reached, or there is
    // no session bus, this process runs on its own (and one log line says why), so that nothing
    // given to it is lost: the caller handles `urls` itself whenever the answer is `running`.
    Start start(const std::vector<std::string>& urls, Handler handler);

private:
    bool handOver(const std::vector<std::string>& urls, std::string& error) const;

    std::string m_service;
    std::unique_ptr<QObject> m_receiver; // the object that answers OpenURL
    bool m_ownsName = false;
};

} // namespace platform::urls
