#include "support/localhttpserver.h"

#include <QHostAddress>
#include <algorithm>
#include <memory>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace ludora::test {

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// What is still to be sent on a held connection.
struct Held {
    QPointer<QTcpSocket> socket;
    QByteArray rest;
};

} // namespace

LocalHttpServer::LocalHttpServer()
{
    start();
    m_ready.acquire(); // run() has opened the port (or failed to)
}

LocalHttpServer::~LocalHttpServer()
{
    quit();
    wait();
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void LocalHttpServer::setReply(const QString& path, const Reply& reply)
{
    QMutexLocker lock(&m_mutex);
    m_replies.insert(path, reply);
}

void LocalHttpServer::setFile(const QString& path, const QByteArray& body, const QByteArray& contentType)
{
    Reply r;
    r.body = body;
    r.contentType = contentType;
    setReply(path, r);
}

void LocalHttpServer::setRedirect(const QString& path, const QUrl& location)
{
    Reply r;
    r.status = 302;
    r.headers.append({"Location", location.toEncoded()});
    setReply(path, r);
}

int LocalHttpServer::hits(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    return m_hits.value(path);
}

void LocalHttpServer::release()
{
    QMetaObject::invokeMethod(
        m_server,
        [this] {
            const auto held = m_server->findChildren<QTcpSocket*>();
            for (QTcpSocket* s : held) {
                const QVariant rest = s->property("heldRest");
                if (!rest.isValid())
                    continue;
                s->setProperty("heldRest", QVariant());
                s->write(rest.toByteArray());
                s->disconnectFromHost();
            }
        },
        Qt::QueuedConnection);
}

void LocalHttpServer::run()
{
    QTcpServer server;
    if (server.listen(QHostAddress::LocalHost, 0)) {
        m_server = &server;
        m_port = server.serverPort();
    }
    connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket* s = server.nextPendingConnection())
            serve(s);
    });
    m_ready.release();
    if (m_port != 0)
        exec();
    m_server = nullptr;
}

void LocalHttpServer::serve(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        if (socket->property("answered").toBool())
            return;
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        socket->setProperty("answered", true);

        // "GET /path HTTP/1.1"
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QString path = words.size() >= 2 ? QString::fromLatin1(words.at(1)) : QString();
        Reply reply;
        {
            QMutexLocker lock(&m_mutex);
            m_hits[path] += 1;
            if (m_replies.contains(path)) {
                reply = m_replies.value(path);
            } else {
                reply.status = 404;
                reply.body = "not found";
                reply.contentType = "text/plain";
            }
        }

        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        if (reply.sendLength)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);

        if (reply.holdAfter >= 0) {
            socket->write(reply.body.left(reply.holdAfter));
            socket->setProperty("heldRest", reply.body.mid(reply.holdAfter));
            socket->flush();
            m_held.fetchAndAddRelease(1);
            return;
        }
        if (reply.dripEveryMs > 0) {
            auto* timer = new QTimer(socket);
            auto sent = std::make_shared<qint64>(0);
            const QByteArray body = reply.body;
            const qint64 step = std::max<qint64>(1, reply.dripBytes);
            connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body, step] {
                socket->write(body.mid(*sent, step));
                *sent += step;
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start(reply.dripEveryMs);
            return;
        }
        if (reply.cutAfter >= 0) {
            socket->write(reply.body.left(reply.cutAfter));
            socket->disconnectFromHost(); // sends what was written, then closes
            return;
        }
        socket->write(reply.body);
        socket->disconnectFromHost();
    });
}

} // namespace ludora::test
