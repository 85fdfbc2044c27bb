#pragma once
// A download over https with the certificate checked and no redirect followed; it waits, running
// the calling thread's event loop, at most `timeoutMilliseconds`.

#include <QList>
#include <QSslCertificate>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

std::optional<std::vector<std::uint8_t>> fetchHttps(const std::string& url, std::string& error,
                                                    int timeoutMilliseconds = 60000,
                                                    const QList<QSslCertificate>& extraAuthorities = {});
