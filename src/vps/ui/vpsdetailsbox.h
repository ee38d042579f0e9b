#pragma once

#include <QDateTime>
#include <QFrame>
#include <QFutureWatcher>
#include <QString>
#include <memory>

class QLabel;

namespace ludora {

struct AppContext;
class ElidingLabel;
class VpsDatabase;

// The VPS part of the Details page: the game and release a table was
// identified as, with their ids, a link to the game's page on the Virtual
// Pinball Spreadsheet, and "Update available: <version> by <authors>" with the
// release's address when a newer one is out. Hidden for a table without a VPS
// game. The texts wrap and the ids are cut with an ellipsis, so the box never
// makes the page it is on taller or wider than the page's own fields. Links open on the desktop (http and https only). The database is read
// off the user-interface thread the first time (and after it changed); the
// box fills in when it is read.
class VpsDetailsBox : public QFrame {
    Q_OBJECT
public:
    explicit VpsDetailsBox(AppContext& ctx, QWidget* parent = nullptr);
    ~VpsDetailsBox() override;

    // The row's VPSGameID, VPSTableID and FileDate (invalid: none).
    void showTable(const QString& gameId, const QString& tableFileId, const QDateTime& fileDate);
    void clearTable();
    // The database is being read; the box fills in when it is.
    // A read is under way whose result the box has not taken yet.
    bool isLoading() const { return m_reading; }

    QLabel* lblVpsGame = nullptr;
    QLabel* lblVpsRelease = nullptr;
    QLabel* lblVpsPage = nullptr;
    ElidingLabel* lblVpsGameId = nullptr; // "id ...", the whole id in the tool-tip
    ElidingLabel* lblVpsReleaseId = nullptr;
    QLabel* lblVpsUpdate = nullptr;

public Q_SLOTS:
    void openLink(const QString& address);

Q_SIGNALS:
    // The box shows the table it was given (at once, or once the database is read).
    void filled();

private:
    struct FileStamp {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);
    void fill(const VpsDatabase* vps);
    void onLoaded();

    AppContext& m_ctx;
    std::shared_ptr<const VpsDatabase> m_vps;
    FileStamp m_loadedStamp; // of the file m_vps was read from
    FileStamp m_loadingStamp;
    bool m_reading = false; // set when a read starts, cleared when its result is taken
    QFutureWatcher<std::shared_ptr<const VpsDatabase>> m_loading;
    QString m_gameId; // what the box is to show
    QString m_tableFileId;
    QDateTime m_fileDate;
};

} // namespace ludora
