/*
 * Works through Qt's event loop: the constructor loads key and certificate, then listens; each
 * connection gathers bytes until a whole request is there, and only then replies. Tests change
 * answer between requests and look at lastRequest and connections afterwards. A client that blocks
 * the server's thread without processing events gets no reply.
 */
#pragma once
// An https server on 127.0.0.1 for tests, with a certificate that only the test trusts: it keeps
// each request whole and answers every one with the status and body it was given (or not at all).

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <optional>
#include <string>

#ifndef SHELL_FIXTURES
#error "SHELL_FIXTURES names the folder of the test certificate"
#endif

class LocalHttpsServer {
public:
    struct Answer {
        int status = 200;
        std::string reason = "OK";
        std::string body;
    };
    // None: the server reads the request and never answers.
    std::optional<Answer> answer = Answer{};
    QByteArray lastRequest;
    // Goes up as a connection is taken, before anything is read from it.
    int connections = 0;

    LocalHttpsServer()
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate());
        tls.setPrivateKey(QSslKey(read("localhost-key.pem"), QSsl::Ec));
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, [this] {
            // Several connections may be waiting when the signal arrives.
            while (QTcpSocket* next = m_server.nextPendingConnection())
                serve(static_cast<QSslSocket*>(next));
        });
        // Port 0 lets the system pick a free one, which url() then asks for.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    static QSslCertificate certificate() { return QSslCertificate(read("localhost-cert.pem")); }
    QUrl url(const char* scheme = "https") const
    {
        return QUrl(QString("%1://127.0.0.1:%2/api/diagnostics").arg(scheme).arg(m_server.serverPort()));
    }

private:
    static QByteArray read(const char* name)
    {
        QFile file(QString(SHELL_FIXTURES) + "/" + name);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    void serve(QSslSocket* socket)
    {
        ++connections;
        // Shared by all readyRead calls of one connection, as a request may come in pieces; freed
        // with the socket.
        auto* received = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [received] { delete received; });
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            const qsizetype headerEnd = received->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray headers = received->left(headerEnd).toLower();
            const qsizetype at = headers.indexOf("content-length:");
            // 15 is the length of "content-length:". If it is the last header, no line end
            // follows, and the negative length makes mid run to the end.
            const qsizetype length =
                at < 0 ? 0 : headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            // With headerEnd at 100 and a body of 20, nothing happens before 124 bytes are in.
            if (received->size() < headerEnd + 4 + length)
                return;
            lastRequest = *received;
            if (!answer)
                return;
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer->status) + " " +
                QByteArray::fromStdString(answer->reason) +
                "\r\nContent-Length: " + QByteArray::number(qsizetype(answer->body.size())) +
                "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(answer->body);
            socket->write(reply);
            // Closes only after the pending reply has been written.
            socket->disconnectFromHost();
        });
    }

    QSslServer m_server;
};
