/*
 * Uploads a seven-byte zip file to a local HTTPS server and checks both the bytes that arrive and
 * the result that comes back. The upload is asynchronous: send starts it, runs the event loop
 * until the callback has delivered a result, and hands that to the test. The server's certificate
 * counts only where a test passes it in the options, as trusting() does. The last test leaves the
 * network alone and checks which stored address is accepted.
 */
#include <QCoreApplication>
#include <fstream>

#include <gtest/gtest.h>

#include "app/shell/DiagnosticsUpload.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/app/shell/LocalHttpsServer.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

struct DiagnosticsUpload : testing::Test {
    QApplication& application = testing_support::widgetApplication();
    testing_support::TempDir folder;
    std::filesystem::path zip = folder / "Quorin Pro Diagnostics 2026-03-05 14.07.zip";
    const Diagnostics::UploadForm form{"1.4 (212, com.quorinpro.app)", "Debian 12", "It froze", ""};

    void SetUp() override { std::ofstream(zip, std::ios::binary) << std::string("PK\x03\x04zip", 7); }

    // Stays empty when the callback has not run by the end of the wait, which is distinct from a
    // result with sent false.
    std::optional<Diagnostics::UploadResult> send(const QUrl& url, Diagnostics::UploadOptions options)
    {
        std::optional<Diagnostics::UploadResult> result;
        Diagnostics::upload(
            url, zip, form, [&](Diagnostics::UploadResult r) { result = r; }, options);
        testing_support::waitUntil([&] { return result.has_value(); }, 15000);
        return result;
    }
};

// The limit of 60000 is above the 15000 that send waits, so it does not end an upload in these
// tests.
Diagnostics::UploadOptions trusting() { return {60000, {LocalHttpsServer::certificate()}}; }

} // namespace

TEST_F(DiagnosticsUpload, AnswersOfTheServer)
{
    struct Case {
        int status;
        std::string body;
        bool sent;
        std::string reference;
        std::string error;
    };
    // The 2xx statuses tried here count as sent. The reference is taken only from a JSON id that
    // is a string: the number 12, an HTML page and an empty body all leave it empty, without
    // turning success into failure.
    const std::vector<Case> cases{
        {201, R"({"id":"A12"})", true, "A12", ""},           {204, "", true, "", ""},
        {200, "<html>thanks</html>", true, "", ""},          {200, R"({"id":12})", true, "", ""},
        {500, "oops", false, "", "The server answered 500"}, {404, "", false, "", "The server answered 404"},
    };
    for (const Case& c : cases) {
        LocalHttpsServer server;
        server.answer = LocalHttpsServer::Answer{c.status, "Status", c.body};
        const auto result = send(server.url(), trusting());
        ASSERT_TRUE(result) << c.status;
        EXPECT_EQ(result->sent, c.sent) << c.status << " " << result->error;
        EXPECT_EQ(result->reference, c.reference) << c.status;
        EXPECT_EQ(result->error, c.error) << c.status;
    }
}

TEST_F(DiagnosticsUpload, TheFormCarriesEveryFieldAndTheZip)
{
    LocalHttpsServer server;
    ASSERT_TRUE(send(server.url(), trusting())->sent);
    const QByteArray request = server.lastRequest;
    ASSERT_TRUE(request.startsWith("POST /api/diagnostics HTTP/1.1\r\n"));
    const qsizetype at = request.indexOf("boundary=");
    ASSERT_GT(at, 0);
    // Cuts out the text between the 9 characters of "boundary=" and the end of that header line.
    const QByteArray boundary = request.mid(at + 9, request.indexOf("\r\n", at) - at - 9);
    EXPECT_TRUE(boundary.startsWith("QuorinPro-")) << boundary.toStdString();
    EXPECT_EQ(boundary.size(), 10 + 36);
    EXPECT_TRUE(request.contains("User-Agent: Quorin Pro/1.4 (212, com.quorinpro.app)\r\n"));
    const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
    // The body is compared byte for byte, so the order of the parts counts. The empty email is
    // still sent as a part, and the system's name travels in the field macos.
    const QByteArray expected = "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"app\"\r\n\r\n1.4 (212, com.quorinpro.app)\r\n" + "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"macos\"\r\n\r\nDebian 12\r\n" + "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nIt froze\r\n" + "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\n\r\n" + "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"report\"; filename=\"Quorin Pro Diagnostics 2026-03-05 "
        "14.07.zip\"\r\nContent-Type: application/zip\r\n\r\n" +
        QByteArray("PK\x03\x04zip", 7) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(body, expected);
}

TEST_F(DiagnosticsUpload, FailuresBeforeAndDuringTheConnection)
{
    LocalHttpsServer server;
    const auto plain = send(server.url("http"), trusting());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->sent);
    EXPECT_NE(plain->error.find("not https"), std::string::npos);
    EXPECT_EQ(server.connections, 0) << "refused before any connection";

    // The test's certificate is trusted only by the test.
    const auto untrusted = send(server.url(), {});
    ASSERT_TRUE(untrusted);
    EXPECT_FALSE(untrusted->sent);
    EXPECT_TRUE(server.lastRequest.isEmpty()) << "nothing is sent to a server that fails the check";

    // Without an answer set, the server stays silent, and the short limit of 300 has to end the
    // upload before send stops waiting.
    server.answer.reset();
    const auto silent = send(server.url(), {300, {LocalHttpsServer::certificate()}});
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->sent);
    EXPECT_FALSE(silent->error.empty());
    EXPECT_EQ(silent->error.find("The server answered"), std::string::npos) << silent->error;

    // This comes last, as the earlier attempts need the zip. With the answer restored, the missing
    // file is the one cause of failure left.
    std::filesystem::remove(zip);
    server.answer = LocalHttpsServer::Answer{};
    const auto missing = send(server.url(), trusting());
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->sent);
    EXPECT_NE(missing->error.find("Could not read"), std::string::npos);
}

TEST_F(DiagnosticsUpload, TheStoredEndpointCountsOnlyWhenItIsHttps)
{
    testing_support::TempDir config;
    testing_support::ScopedEnv env{"XDG_CONFIG_HOME", config.path().string()};
    // Read before the loop stores anything: refused addresses must fall back to exactly this one.
    const QUrl builtIn = Diagnostics::uploadURL();
    EXPECT_EQ(builtIn.scheme(), "https");
    EXPECT_EQ(builtIn.path(), "/api/diagnostics");
    struct Case {
        const char* stored;
        bool used;
    };
    for (const Case& c : {Case{"https://reports.example.org/in", true}, Case{"http://reports.example.org/in", false},
                          Case{"not a url at all", false}, Case{"file:///etc/passwd", false}}) {
        platform::Defaults::standard().set("DiagnosticsURL", std::string(c.stored));
        EXPECT_EQ(Diagnostics::uploadURL(), c.used ? QUrl(c.stored) : builtIn) << c.stored;
    }
}
