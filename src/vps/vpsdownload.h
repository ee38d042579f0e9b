#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QIODevice;
class QNetworkAccessManager;

class QTemporaryFile;
class QTimer;

namespace ludora {

// Where the community publishes the VPS database, and its change time (a Unix
// time in milliseconds) one folder above it.
QUrl defaultVpsDatabaseUrl();
QUrl vpsStampUrlFor(const QUrl& databaseUrl);

// The program fetches over https only; plain http only from this computer
// (localhost, 127.0.0.0/8, ::1), where nobody can change what comes on the way.
bool isAllowedVpsAddress(const QUrl& url);

// The slowest transfer a download keeps: less than minBytesPerSecond averaged
// over windowMs is abandoned (a server sending a byte a second would otherwise
// hold a download for weeks).
struct TransferFloor {
    qint64 minBytesPerSecond = 1024;
    int windowMs = 30000;
};

// Why writing a download to a file failed, in words a user reads ("the disk is
// full"), from the errno of the failed write and the device's own text.
QString writeFailureText(const QIODevice* device, int error);

// One GET under those rules: the address and every redirect checked, the body
// bounded in size and in time (TransferFloor), and cancellable. The body goes
// to sink when given, else it is kept (data()).
class BoundedFetch : public QObject {
    Q_OBJECT
public:
    explicit BoundedFetch(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~BoundedFetch() override;

    void start(const QUrl& url, qint64 maxBytes, QIODevice* sink = nullptr);
    void setTransferFloor(const TransferFloor& floor) { m_floor = floor; }
    const TransferFloor& transferFloor() const { return m_floor; }
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }

    bool succeeded() const { return m_ok; }
    bool wasCancelled() const { return m_cancelled; }
    QString errorText() const { return m_error; }
    QByteArray data() const { return m_data; }
    qint64 received() const { return m_received; }

Q_SIGNALS:
    // total is -1 while the size is not known.
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void onReadyRead();
    void onFinished();
    void onRateCheck();
    void fail(const QString& text);
    QString redirectText(QNetworkReply* reply, int status) const;

    QNetworkAccessManager& m_network;
    QTimer* m_rateTimer = nullptr;
    TransferFloor m_floor;
    qint64 m_receivedAtCheck = 0;
    int m_redirects = 0;
    QPointer<QNetworkReply> m_reply;
    QIODevice* m_sink = nullptr;
    QUrl m_url;
    qint64 m_maxBytes = 0;
    qint64 m_received = 0;
    QByteArray m_data;
    QString m_error;
    bool m_ok = false;
    bool m_cancelled = false;
    bool m_done = false;
};

// "Update VPS Database": fetches the change time, and only when it differs from
// the one remembered beside the database file, the database itself into a
// temporary file in the same folder; checks it, then renames it over the old
// copy. On any failure the old copy stays as it was.
class VpsDownload : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Updated, Unchanged, Failed, Cancelled };

    struct Request {
        QUrl databaseUrl = defaultVpsDatabaseUrl();
        QUrl stampUrl; // empty: vpsStampUrlFor(databaseUrl)
        QString target; // the database file (VPSDB)
        qint64 maxBytes = 64LL * 1024 * 1024;
        TransferFloor floor;
        // Refuses a file the reader cannot use; empty: any JSON array of objects.
        std::function<bool(const QString& path, QString* error)> validate;
    };

    explicit VpsDownload(QObject* parent = nullptr);
    ~VpsDownload() override;

    void start(const Request& request);
    void cancel();
    bool isRunning() const { return m_running; }
    // Runs to the end in a local event loop (the command line).
    Outcome run(const Request& request);

    Outcome outcome() const { return m_outcome; }
    QString message() const { return m_message; }

    // The remembered change time lives in a small file beside the database.
    static QString stampFileFor(const QString& target);
    // The change time as lastUpdated.json holds it ("1708300000000"); empty when unreadable.
    static QString parseStamp(const QByteArray& bytes);
    // The check used when the request has none: a JSON array of objects.
    static bool isJsonArrayFile(const QString& path, QString* error);

Q_SIGNALS:
    void stageChanged(const QString& text);
    void progress(qint64 received, qint64 total);
    void finished(ludora::VpsDownload::Outcome outcome, const QString& message);

private:
    void onStampFetched();
    void onDatabaseFetched();
    void finish(Outcome outcome, const QString& message);
    QString failureText(const QString& reason) const;
    QString cancelledText() const;

    std::unique_ptr<QNetworkAccessManager> m_network;
    BoundedFetch* m_fetch = nullptr;
    Request m_request;
    std::unique_ptr<QTemporaryFile> m_temp;
    QString m_stamp;
    Outcome m_outcome = Outcome::Failed;
    QString m_message;
    bool m_running = false;
};

} // namespace ludora
