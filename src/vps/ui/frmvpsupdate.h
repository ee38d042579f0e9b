#pragma once

#include "vps/vpsdownload.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ludora {

struct AppContext;

// "Update VPS Database": fetches the VPS database when it changed, with its
// progress and Cancel, then says what happened through the prompts seam.
// Starts when shown (or through start()); closes itself when done.
class frmVpsUpdate : public QDialog {
    Q_OBJECT
public:
    explicit frmVpsUpdate(AppContext& ctx, QWidget* parent = nullptr);

    // The address of the database (tests point it at a local server).
    void setDatabaseUrl(const QUrl& url) { m_request.databaseUrl = url; }
    VpsDownload& download() { return m_download; }
    bool isBusy() const { return m_download.isRunning(); }
    void done(int result) override; // while busy: cancels first

    QLabel* lblStage = nullptr;
    QProgressBar* prgDownload = nullptr;
    QPushButton* cmdCancel = nullptr;

public Q_SLOTS:
    void start();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onFinished(VpsDownload::Outcome outcome, const QString& message);

    AppContext& m_ctx;
    VpsDownload m_download;
    VpsDownload::Request m_request;
    bool m_started = false;
};

} // namespace ludora
