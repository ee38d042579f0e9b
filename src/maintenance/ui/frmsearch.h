#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ludora {

struct AppContext;
class MainWindowApi;
class TableScanner;

// "Find New Visual Pinball Tables": the user picks a folder, the window searches
// it and every folder below for table files the catalogue does not hold yet, adds
// them, reads the new tables' TableInfo, then has the main window rebuild the tree.
// One search per opening; closing is refused while it runs.
class frmsearch : public QDialog {
    Q_OBJECT
public:
    frmsearch(AppContext& ctx, MainWindowApi* main, QWidget* parent = nullptr);
    ~frmsearch() override;

    bool isIdle() const { return m_idle; }
    qint64 addedCount() const;
    int scansStarted() const { return m_scanStarted; }
    TableScanner& scanner() { return *m_scan; }
    // The first run's scan (an empty catalogue at start-up): before the folder is
    // chosen it offers to take .vpx files too, unless that was chosen before.
    void setFirstRun(bool on) { m_firstRun = on; }

    QPushButton* cmdgo = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdExit = nullptr;
    QListWidget* lstdirs = nullptr;
    QLabel* lbltime = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblCRC = nullptr;
    QProgressBar* prgFolders = nullptr;

public Q_SLOTS:
    // Search: asks for the folder, then searches it (the search goes on from the
    // event loop; scanEnded tells when it is over).
    void cmdgo_Click();
    // Stops after the current file; the tables found so far stay and the end
    // steps run.
    void cmdCancel_Click();
    // Done: closes the window unless a search runs.
    void cmdExit_Click();
    void reject() override;

Q_SIGNALS:
    void scanEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void makeScanner();
    // The offer to take .vpx files too, where this scan passed some over: a
    // second search of the same folder with them; true when it started.
    bool offerPassedOverVpx();
    bool refuseWhileScanning();
    void updateProgress();
    void syncQueueList();
    void onScanFinished(int outcome);
    void readAddedTablesInfo();

    AppContext& m_ctx;
    MainWindowApi* m_main;
    std::unique_ptr<TableScanner> m_scan;
    bool m_idle = true;
    int m_scanStarted = 0;
    bool m_firstRun = false;
    bool m_vpxOffered = false;
    QString m_folder; // the folder searched
    QTimer* m_queueTimer = nullptr;
    qint64 m_queuedSinceSync = 0; // scanner's queue changes not yet in lstdirs
    qint64 m_doneSinceSync = 0;
};

} // namespace ludora
