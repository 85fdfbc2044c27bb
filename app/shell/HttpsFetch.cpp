/*
 * Downloads one https address into memory while the caller waits in a nested event loop. A 2xx
 * answer returns its bytes and leaves `error` untouched; other outcomes return nullopt and fill
 * `error`. Timers and other queued events still run during the wait, so the caller's own objects
 * can be re-entered, though user input is held back.
 */
#include "app/shell/HttpsFetch.hpp"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

std::optional<std::vector<std::uint8_t>> fetchHttps(const std::string& url, std::string& error, int timeoutMilliseconds,
                                                    const QList<QSslCertificate>& extraAuthorities)
{
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || address.scheme() != "https" || address.host().isEmpty()) {
        error = "refusing a download that is not https: " + url;
        return std::nullopt;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!extraAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraAuthorities);
        request.setSslConfiguration(tls);
    }
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(request);
    QEventLoop waiting;
    QObject::connect(reply, &QNetworkReply::finished, &waiting, &QEventLoop::quit);
    // A quit() sent before exec() starts has no effect, so waiting on an already finished reply
    // would not end.
    if (!reply->isFinished())
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    // Without an HTTP answer the attribute is invalid and reads as 0. An unfollowed redirect such
    // as 301 has no network error but fails the range check.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        error = reply->error() != QNetworkReply::NoError ? reply->errorString().toStdString()
                                                         : "the server answered " + std::to_string(status);
        reply->deleteLater();
        return std::nullopt;
    }
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
