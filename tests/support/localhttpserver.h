#pragma once

#include <QAtomicInt>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace ludora::test {

// A small HTTP/1.1 server on 127.0.0.1 for the download tests, so that no test
// reaches the internet. It runs in a thread of its own: a test may wait on a
// child process (the real program) while the server answers it.
//
// Every path answers what setReply() gave it (404 otherwise), closing the
// connection after each reply. A reply may stop after some bytes of its body,
// either dropping the connection (a cut download) or holding it open until
// release() (a hold the test controls, e.g. to cancel in the middle), or drip
// out slowly.
class LocalHttpServer : public QThread {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        QList<QPair<QByteArray, QByteArray>> headers; // extra header lines
        bool sendLength = true; // a Content-Length header (else the close ends the body)
        qint64 cutAfter = -1; // send this many body bytes, then drop the connection
        qint64 holdAfter = -1; // send this many body bytes, then wait for release()
        int dripEveryMs = 0; // > 0: the body goes out dripBytes at a time, one drip per interval (a slow server)
        qint64 dripBytes = 1;
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // http://127.0.0.1:PORT/path
    QUrl url(const QString& path) const;

    void setReply(const QString& path, const Reply& reply);
    void setFile(const QString& path, const QByteArray& body, const QByteArray& contentType = "application/json");
    // A redirect (302) from path to location.
    void setRedirect(const QString& path, const QUrl& location);
    // Requests served on that path so far.
    int hits(const QString& path) const;
    // Held replies send the rest of their body and close.
    void release();
    // Replies that have stopped to wait for release() so far.
    int heldCount() const { return m_held.loadAcquire(); }

protected:
    void run() override;

private:
    void serve(QTcpSocket* socket);

    mutable QMutex m_mutex;
    QHash<QString, Reply> m_replies;
    QHash<QString, int> m_hits;
    QSemaphore m_ready;
    QAtomicInt m_held;
    QTcpServer* m_server = nullptr; // lives in the server thread
    quint16 m_port = 0;
};

} // namespace ludora::test
