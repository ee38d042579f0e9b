#pragma once

#include <QDateTime>
#include <QFrame>
#include <QString>
#include <memory>

class QLabel;

namespace ludora {

struct AppContext;
class VpsDatabase;

// The VPS part of the Details page: the game and release a table was
// identified as, with their ids, a link to the game's page on the Virtual
// Pinball Spreadsheet, and "Update available: <version> by <authors>" with the
// release's address when a newer one is out. Hidden for a table without a VPS
// game. Links open on the desktop (http and https only).
class VpsDetailsBox : public QFrame {
    Q_OBJECT
public:
    explicit VpsDetailsBox(AppContext& ctx, QWidget* parent = nullptr);
    ~VpsDetailsBox() override;

    // The row's VPSGameID, VPSTableID and FileDate (invalid: none).
    void showTable(const QString& gameId, const QString& tableFileId, const QDateTime& fileDate);
    void clearTable();

    QLabel* lblVpsGame = nullptr;
    QLabel* lblVpsRelease = nullptr;
    QLabel* lblVpsPage = nullptr;
    QLabel* lblVpsUpdate = nullptr;

public Q_SLOTS:
    void openLink(const QString& address);

private:
    // The database, read again only when its file changed.
    const VpsDatabase* database();

    AppContext& m_ctx;
    std::unique_ptr<VpsDatabase> m_vps;
    QString m_loadedPath;
    QDateTime m_loadedStamp;
    qint64 m_loadedSize = -1;
};

} // namespace ludora
