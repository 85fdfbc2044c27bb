#pragma once
// Sending a diagnostics zip with the user's words as a multipart form over https. Only https is
// ever used and the certificate is checked; the answer's optional JSON "id" is the reference.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <string>

namespace Diagnostics {

// The maker's support address, for the mail of a report that could not be sent.
std::string supportAddress();

struct UploadForm {
    std::string app;
    std::string system;
    std::string message;
    std::string email;
};

// The form's body with the given boundary: the four text fields, then the zip as "report".
QByteArray multipartBody(const std::string& boundary, const UploadForm& form, const std::string& fileName,
                         const QByteArray& zip);

// The reference in a 2xx answer: the string under "id" of a JSON object, else empty.
std::string referenceFromAnswer(const QByteArray& answer);

// "The server answered <status>" (0 when there was no HTTP answer).
std::string serverAnsweredText(int status);

// The endpoint: the user default "DiagnosticsURL" when it is an https URL, else the built-in one.
QUrl uploadURL();

struct UploadResult {
    bool sent = false;
    std::string reference;
    std::string error;
};

struct UploadOptions {
    int timeoutMilliseconds = 60000;
    // Further certificate authorities trusted besides the system's (tests' own servers).
    QList<QSslCertificate> extraAuthorities;
};

// Starts the upload on the calling thread's event loop and returns; `done` is called there once,
// unless the returned function cancels the upload first. A URL that is not https, or a zip that
// cannot be read, fails before any connection.
std::function<void()> upload(const QUrl& url, const std::filesystem::path& zip, const UploadForm& form,
                             std::function<void(UploadResult)> done, const UploadOptions& options = {});

} // namespace Diagnostics
