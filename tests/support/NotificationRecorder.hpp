#pragma once
// Records the objects of every notification of one name that reaches this process, in arrival
// order. Needs the QCoreApplication (see EventLoopWait.hpp).

#include <algorithm>
#include <string>
#include <vector>

#include "platform/notify/Notifications.hpp"

namespace testing_support {

struct NotificationRecorder {
    std::vector<std::string> objects;
    platform::notify::Token token = 0;

    explicit NotificationRecorder(const std::string& name)
        : token(platform::notify::addObserver(
              name, [this](const std::string&, const std::string& object) { objects.push_back(object); }))
    {
    }
    ~NotificationRecorder() { platform::notify::removeObserver(token); }
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    bool has(const std::string& object) const
    {
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }
};

} // namespace testing_support
