#pragma once

#include "vps/ui/identifyjob.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace ludora {

struct AppContext;
class IdentifyModel;
class MainWindowApi;
class VpsPictures;

// "Identify Tables...": identifies every catalogue row in the VPS database (off
// the user-interface thread, with progress and Cancel), lists the proposals
// for review, and writes the accepted ones in one transaction; then the main
// window rebuilds its tree. Shown modally; its commands are public slots.
class frmIdentify : public QDialog {
    Q_OBJECT
public:
    frmIdentify(AppContext& ctx, MainWindowApi* main, QWidget* parent = nullptr);
    ~frmIdentify() override;

    bool isBusy() const;
    IdentifyModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    // Closing cancels an identification that runs, and waits for it to stop.
    void done(int result) override;

    QComboBox* cboVerdict = nullptr; // All, sure, likely, ambiguous, none
    QCheckBox* chkOverwrite = nullptr;
    QTableView* tblMatches = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* prgIdentify = nullptr;
    QPushButton* cmdCancelIdentify = nullptr;
    QPushButton* cmdAccept = nullptr;
    QPushButton* cmdReject = nullptr;
    QPushButton* cmdAcceptSure = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdPictures = nullptr;
    QPushButton* cmdClose = nullptr;

public Q_SLOTS:
    // Starts identifying (again); the window shows the proposals when done.
    void startIdentify();
    void cancelIdentify();
    // On the selected rows.
    void cmdAccept_Click();
    void cmdReject_Click();
    void cmdAcceptSure_Click();
    // Picks a row's candidate (an index into its candidates; -1 rejects).
    void chooseCandidate(qint64 rowId, int candidate);
    // Selects the rows with these catalogue IDs (those the filter shows).
    void selectRows(const QList<qint64>& rowIds);
    // Shows only one verdict ("sure", ...), or every row with an empty text.
    void setVerdictFilter(const QString& verdict);
    // Writes the accepted rows, then rebuilds the main window's tree.
    void cmdApply_Click();
    // Fetches the release pictures of identified tables without an Image File.
    void cmdPictures_Click();

Q_SIGNALS:
    // Identification ended (finished, failed or cancelled).
    void identifyFinished();
    // Fetching pictures ended (finished or cancelled).
    void picturesFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onIdentifyFinished();
    void onPicturesFinished();
    void showProgress(bool on);
    void updateButtons();
    void updateSummary();
    QList<int> selectedRows() const;

    AppContext& m_ctx;
    MainWindowApi* m_main = nullptr;
    IdentifyModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QFutureWatcher<IdentifyResult> m_watcher;
    std::shared_ptr<const VpsDatabase> m_vps;
    std::unique_ptr<VpsPictures> m_pictures;
    bool m_started = false;
    bool m_cancelled = false;
    QString m_lastResult; // what the last Apply did
};

} // namespace ludora
