#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace ludora {

class BoundedFetch;
struct TransferFloor;
class CatalogueDatabase;
struct DbError;

// One table whose picture is to be fetched: a row with a VPS release and no ImageFile.
struct VpsPictureJob {
    qint64 id = 0;
    QString fileName; // the table file; the picture is named after it
    QUrl imageUrl; // the release's imgUrl
};

// The rows applied to a VPS release (VPSTableID set) whose ImageFile is empty,
// in ID order, with the picture address the release gives (imageUrlOf(gameId,
// tableFileId); rows whose release gives none are left out).
QList<VpsPictureJob> vpsPictureJobs(
    CatalogueDatabase& db, const std::function<QString(const QString& gameId, const QString& tableFileId)>& imageUrlOf,
    DbError* error = nullptr);

// The file extension for picture bytes, decided by their content: "png", "jpg",
// "gif", "bmp" or "webp"; empty for anything else (vector or unknown formats
// are never decoded) or bytes that do not decode.
QString rasterPictureExtension(const QByteArray& bytes);

// Writes bytes as a new picture in folder, named after the table file:
// "<base>.<ext>", else "<base> (2).<ext>" and so on. The name is taken
// exclusively (a hard link of a finished temporary file, which fails when the
// name exists), so another run choosing names in the same folder at the same
// moment never replaces this file, nor this run its file; a name that is
// anything at all (a file, a folder, a symlink even dangling) is passed over,
// so a picture never lands outside the folder. Returns the path, or empty with
// the reason in error.
QString createPictureFile(const QString& folder, const QString& tableFile, const QString& extension,
                          const QByteArray& bytes, QString* error = nullptr);

// Fetches the pictures one table at a time: each to the pictures folder through
// a temporary file, then ImageFile set on its row. A table whose picture fails
// (address refused, too large, not a picture, server error) is skipped.
class VpsPictures : public QObject {
    Q_OBJECT
public:
    struct Result {
        int changed = 0; // rows whose ImageFile was set
        QStringList skipped; // "<table file>: <reason>"
        bool cancelled = false;
    };

    explicit VpsPictures(CatalogueDatabase& db, QObject* parent = nullptr);
    ~VpsPictures() override;

    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    void setTransferFloor(const TransferFloor& floor);
    void start(const QList<VpsPictureJob>& jobs, const QString& folder);
    void cancel();
    bool isRunning() const { return m_running; }
    // Runs to the end in a local event loop (the command line).
    Result run(const QList<VpsPictureJob>& jobs, const QString& folder);
    const Result& result() const { return m_result; }

Q_SIGNALS:
    // Before each table: its position (0-based) of total.
    void tableStarted(int index, int total, const QString& fileName);
    void finished();

private:
    void next();
    void onFetched();
    void skip(const QString& reason);

    CatalogueDatabase& m_db;
    std::unique_ptr<QNetworkAccessManager> m_network;
    BoundedFetch* m_fetch = nullptr;
    QList<VpsPictureJob> m_jobs;
    QString m_folder;
    int m_index = -1;
    qint64 m_maxBytes = 20LL * 1024 * 1024;
    bool m_running = false;
    bool m_cancelRequested = false;
    Result m_result;
};

} // namespace ludora
