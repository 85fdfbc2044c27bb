// urls_helper <service> [url...]: starts as the application would; prints "handed-over" or
// "running" and exits.
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "platform/urls/SingleInstance.hpp"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const std::vector<std::string> urls(argv + 2, argv + argc);
    platform::urls::SingleInstance instance(argv[1]);
    const auto start = instance.start(urls, [](const std::string&) {});
    std::cout << (start == platform::urls::SingleInstance::Start::handedOver ? "handed-over" : "running") << std::endl;
    return 0;
}
