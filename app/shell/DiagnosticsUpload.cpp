/*
 * Sends a zip and four text fields to an https endpoint as one in-memory multipart request.
 * upload() checks the URL, reads the file, builds the body and posts it; the handler for the
 * finished reply turns the outcome into an UploadResult. That handler and the returned cancel
 * function share a flag, which decides whether `done` still runs. The network objects have no
 * parent and are released by the handler itself.
 */
#include "app/shell/DiagnosticsUpload.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QUuid>
#include <string>

#include "platform/defaults/Defaults.hpp"
#include "platform/paths/Files.hpp"

#ifndef QUORIN_DIAGNOSTICS_URL
#define QUORIN_DIAGNOSTICS_URL "https://quorinpro.com/api/diagnostics"
#endif
#ifndef QUORIN_SUPPORT_ADDRESS
#define QUORIN_SUPPORT_ADDRESS "support@quorinpro.com"
#endif

namespace Diagnostics {

namespace {

// 2 GiB, or 2,147,483,648 bytes. The shift is done in size_t because the result does not fit a
// signed 32-bit int.
constexpr size_t kMaximumZipBytes = size_t(1) << 31;

// Appends one field: a boundary line, a header, an empty line, the value. The closing line break
// is needed so that the next boundary starts on a line of its own.
void textPart(QByteArray& body, const std::string& boundary, const char* name, const std::string& value)
{
    body += "--" + QByteArray::fromStdString(boundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + QByteArray(name) + "\"\r\n\r\n";
    body += QByteArray::fromStdString(value) + "\r\n";
}

// Quotes and line breaks cannot end the header's quoted file name early.
std::string headerSafe(std::string text)
{
    for (char& c : text)
        if (c == '"' || c == '\r' || c == '\n' || c == '\\')
            c = '_';
    return text;
}

bool isHttps(const QUrl& url) { return url.isValid() && url.scheme() == "https" && !url.host().isEmpty(); }

} // namespace

QByteArray multipartBody(const std::string& boundary, const UploadForm& form, const std::string& fileName,
                         const QByteArray& zip)
{
    QByteArray body;
    textPart(body, boundary, "app", form.app);
    textPart(body, boundary, "macos", form.system);
    textPart(body, boundary, "message", form.message);
    textPart(body, boundary, "email", form.email);
    body += "--" + QByteArray::fromStdString(boundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"report\"; filename=\"" +
        QByteArray::fromStdString(headerSafe(fileName)) + "\"\r\n";
    body += "Content-Type: application/zip\r\n\r\n";
    body += zip;
    // The leading line break belongs to the boundary, not to the zip, whose bytes stay unchanged.
    // The two dashes after the boundary end the form.
    body += "\r\n--" + QByteArray::fromStdString(boundary) + "--\r\n";
    return body;
}

std::string referenceFromAnswer(const QByteArray& answer)
{
    // Text that is not JSON gives a null document, which is no object, so the reference is empty.
    // A missing "id" or a numeric one such as 17 ends the same way.
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject())
        return {};
    const QJsonValue id = document.object().value("id");
    return id.isString() ? id.toString().toStdString() : std::string();
}

std::string supportAddress() { return QUORIN_SUPPORT_ADDRESS; }

std::string serverAnsweredText(int status) { return "The server answered " + std::to_string(status); }

QUrl uploadURL()
{
    // A stored value that fails the check is passed over silently in favour of the built-in
    // address.
    if (const auto stored = platform::Defaults::standard().stringValue("DiagnosticsURL")) {
        const QUrl url(QString::fromStdString(*stored), QUrl::StrictMode);
        if (isHttps(url))
            return url;
    }
    return QUrl(QUORIN_DIAGNOSTICS_URL);
}

// When a check fails here, `done` runs before upload() returns, so a caller must not count on
// already holding the cancel function by then.
std::function<void()> upload(const QUrl& url, const std::filesystem::path& zip, const UploadForm& form,
                             std::function<void(UploadResult)> done, const UploadOptions& options)
{
    if (!isHttps(url)) {
        done({false,
              {},
              "Refusing to send diagnostics over a connection that is not https: " + url.toString().toStdString()});
        return [] {};
    }
    std::string bytes;
    std::error_code error;
    if (!platform::files::readWhole(zip, bytes, error, kMaximumZipBytes)) {
        done({false, {}, "Could not read " + zip.string() + ": " + error.message()});
        return [] {};
    }
    // A fresh UUID for each upload keeps the boundary from turning up inside the zip or the user's
    // text.
    const std::string boundary =
        "QuorinPro-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const QByteArray body = multipartBody(boundary, form, zip.filename().string(), QByteArray::fromStdString(bytes));

    QNetworkRequest request(url);
    // The limit is on time without any bytes moving, not on the length of the whole upload.
    request.setTransferTimeout(options.timeoutMilliseconds);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QString::fromStdString("multipart/form-data; boundary=" + boundary));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString("Quorin Pro/" + form.app));
    // Redirects could lead away from https; none are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!options.extraAuthorities.isEmpty()) {
        // Starts from a copy of the default configuration, so the extra authorities add to the
        // usual ones and apply to this request alone.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(options.extraAuthorities);
        request.setSslConfiguration(tls);
    }
    auto* network = new QNetworkAccessManager;
    QNetworkReply* reply = network->post(request, body);
    // Shared ownership, because both the handler and the returned function outlive this call.
    auto cancelled = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, network, [network, reply, cancelled, done = std::move(done)] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        UploadResult result;
        // Qt reports an HTTP status such as 404 as an error as well. Asking for a missing status
        // here leaves this branch to failures without an answer, such as an unknown host, and lets
        // 404 reach the next one. A redirect, say 302, also ends there, since it is not followed.
        if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
            result.error = reply->errorString().toStdString();
        } else if (const int code = status.isValid() ? status.toInt() : 0; code < 200 || code > 299) {
            result.error = serverAnsweredText(code);
        } else {
            result.sent = true;
            result.reference = referenceFromAnswer(reply->readAll());
        }
        // Deletion is deferred because this code runs inside a signal of the reply, and the
        // connection's context is the manager.
        reply->deleteLater();
        network->deleteLater();
        if (!*cancelled)
            done(result);
    });
    // abort() emits finished, so the flag has to be set first or `done` would report the cancelled
    // upload as a failure. Once the reply has been deleted, the QPointer is null and only the flag
    // changes.
    return [cancelled, reply = QPointer<QNetworkReply>(reply)] {
        *cancelled = true;
        if (reply)
            reply->abort();
    };
}

} // namespace Diagnostics
