#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ludora {

struct AppContext;
class MainWindowApi;
class CrcUpdater;

// "CRC Utility - Update all CRC Values in database": runs Update CRCs as soon as
// it is first shown, shows each table as it goes, and closes itself when done.
// It cannot be closed while the update runs.
class frmCRC : public QDialog {
    Q_OBJECT
public:
    frmCRC(AppContext& ctx, MainWindowApi* main, QWidget* parent = nullptr);
    ~frmCRC() override;

    bool isBusy() const { return m_busy; }
    CrcUpdater& updater() { return *m_updater; }

    QLabel* Label1 = nullptr;
    QProgressBar* prgCRC = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdCancel = nullptr;

public Q_SLOTS:
    // Runs the update (finished tells when it is over).
    void Command1_Click();
    // Stops after the current table; the CRCs written so far stay.
    void cmdCancel_Click();
    void reject() override;

Q_SIGNALS:
    void updateEnded(bool completed);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onFinished(int outcome);

    AppContext& m_ctx;
    MainWindowApi* m_main;
    std::unique_ptr<CrcUpdater> m_updater;
    bool m_busy = false;
    bool m_started = false;
};

} // namespace ludora
