#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace ludora {

struct AppContext;
class CheckJob;

// Utilities > "Check Tables...": every catalogued table's standalone check
// (script, patch, ROM, backglass, ready, what to do), sortable by any column,
// checked again off the UI thread with progress and Cancel, and Install Patch
// for the chosen rows.
class FrmCheckTables : public QDialog {
    Q_OBJECT
public:
    explicit FrmCheckTables(AppContext& ctx, QWidget* parent = nullptr);
    ~FrmCheckTables() override;

    // Checks every table (unchanged ones from what was kept).
    void checkAll();

    QTableView* grdTables = nullptr;
    QStandardItemModel* model = nullptr;
    QProgressBar* prgCheck = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdCheck = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdInstall = nullptr;
    QPushButton* cmdClose = nullptr;

Q_SIGNALS:
    void checked(); // the list shows a finished check

private:
    void fillFromCatalogue();
    void onFinished();
    void installChosen();
    QList<qint64> chosenIds() const;

    AppContext& m_ctx;
    CheckJob* m_job = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
};

} // namespace ludora
