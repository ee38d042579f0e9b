#pragma once

#include "core/usersettings.h"
#include "browser/ui/detailshost.h"
#include "ui/mainwindowapi.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QModelIndex;
class QTreeView;

namespace ludora {

struct AppContext;
struct DbError;
class CatalogueTreeModel;
class TreeRows;
class TreeBuildStack;
class DetailsPanel;
class ElidingLabel;
class TableLauncher;

// The main window: menus, the filter and order controls, the catalogue tree,
// the details panel and the status bar.
class frmPinball : public QMainWindow, public MainWindowApi, public DetailsHost {
    Q_OBJECT
public:
    explicit frmPinball(AppContext& ctx, QWidget* parent = nullptr);
    ~frmPinball() override;

    // The load step: settings, filter box, first tree, simulator location.
    void load();

    // How modal windows are run; tests replace it so nothing blocks.
    void setModalRunner(std::function<int(QDialog&)> runner) { m_runModal = std::move(runner); }
    int runModal(QDialog& dialog);

    // MainWindowApi
    QWidget* mainWidget() override { return this; }
    QString caption() const override;
    void cmdGO_Click() override;
    void UpdateFromVPT(int showProgress) override;
    QString detailText(int index) const override;
    void setDetailText(int index, const QString& text) override;
    void cmdChange_Click() override;
    void cmdSaveRules_Click() override;
    void showSimulatorSettings() override;

    // DetailsHost
    bool treeHasNodes() const override;
    NodeKind selectedNodeKind() const override;
    QString selectedNodeTag() const override;
    void setSelectedNodeTag(const QString& fileName) override;
    QString selectedNodeText() const override;
    int selectedNodeIndex() const override;
    void setSelectedNodeIcon(const QString& iconKey) override;
    void setBrowsingEnabled(bool enabled) override;
    void setStatusPanel(int panel, const QString& text) override;
    void setLastNodeIndex(int index) override { m_lastNodeIndex = index; }
    QString selectedFilterKey() const override;
    void selectFilterKey(const QString& key) override;
    QWidget* hostWidget() override { return this; }

    // The tree.
    // Builds the tree from the rows of the applied selection and takes them over
    // (rsPinball is empty on return).
    void Refresh_Tree(TreeRows& rsPinball, const QString& sFilter);
    void SelectLastNode();
    CatalogueTreeModel* treeModel() const { return m_tree; }
    QModelIndex nodeAt(int position) const; // 1-based, invalid when none
    int nodeCount() const;

    // The filter's applied state.
    QString appliedFilter() const { return m_appliedFilter; }
    QString appliedValue() const { return m_appliedValue; }
    bool selectionChangedMarked() const { return m_selectionChanged; }
    QString statusText(int panel) const;

    // Settings the window restores and writes back.
    UserSettings currentSettings() const;

public Q_SLOTS:
    void RestoreFilter();
    void FillValueList();
    void MarkSelectionChanged(bool flag);
    void cmdOperator_Click();
    void lblDirection_Click();
    void cboFilter_Click();
    // Validation of the value box; true when the close must be refused (shows the message).
    bool closeCheckRefuses();

    // Tree events.
    void tvwDB_NodeClick();
    void tvwDB_DblClick();
    void tvwDB_EnterPressed();
    void tvwDB_RightClick(const QPoint& pos);
    void mnuSize_Click();
    void mnuTblScan_Click();
    void showTableInfoForSelection();
    void mnuClip_Click();
    void mnuIdentify_Click();
    void mnuVpsUpdate_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    QAction* addMenuAction(QMenu* menu, const QString& name, const QString& caption);
    void addSeparator(QMenu* menu, const QString& name);
    void applySettings(const UserSettings& s);
    void fillFilterKinds();
    void unload();
    void onUtilitiesAboutToShow();
    // The value box holds a date or number where its kind needs one; else says so (true: valid).
    bool validateValueBox();
    void reportFailure(const DbError& error);
    void updateGoLook(); // Refresh Tree's pending highlight
    void sizeToolbarForWidestLook();
    void clearTree();
    const struct FilterKind* chosenKind() const;
    bool valueFrameVisible() const;

    // Details panel calls (the panel lands in its own class).
    void ClearDetails();
    void ShowDetails(const QString& fileName);
    QString NotesPreview(const QString& fileName);
    void playTable(const QString& fileName, const QString& displayName, qint64 recordId);

public:
    // Controls, named as the rest of the program and the tests know them.
    QFrame* ssOrder = nullptr;
    QComboBox* cboOrder = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* lblDirection = nullptr;
    QPushButton* cmdGo = nullptr;
    QFrame* fraFilter = nullptr;
    QComboBox* cboFilter = nullptr;
    QComboBox* cboFilterDet = nullptr;
    QPushButton* cmdOperator = nullptr;
    QTreeView* tvwDB = nullptr;
    QProgressBar* prgLoad = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblComments = nullptr;
    QLabel* pnlAlert = nullptr;
    QPushButton* cmdPlay = nullptr;
    DetailsPanel* details() const { return m_details; }
    std::array<QLabel*, 4> sbrDB{}; // status panels 1 to 4

    QMenu* mnuFile = nullptr;
    QMenu* mnuUtilities = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnufavorites = nullptr;
    QAction* mnuTblScan = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuExe = nullptr;
    QAction* mnuDates = nullptr;
    QAction* mnuResetTimes = nullptr;
    QAction* mnuRest = nullptr;
    QAction* mnuCRC = nullptr;
    QAction* mnuVPT = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuSize = nullptr;
    QAction* mnuPurge = nullptr;
    QAction* mnuBackup = nullptr;
    QAction* mnuIdentify = nullptr;
    QAction* mnuVpsUpdate = nullptr;
    QAction* mnuMin = nullptr;
    QAction* mnuSound = nullptr;
    QAction* mnuVpx = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnumnu = nullptr;
    QAction* mnuPlay = nullptr;
    QAction* mnuAddit = nullptr;
    QAction* mnuClip = nullptr;
    QAction* mnuTI = nullptr;

private:
    AppContext& m_ctx;
    std::function<int(QDialog&)> m_runModal;
    CatalogueTreeModel* m_tree = nullptr; // what tvwDB shows
    bool m_building = false;
    bool m_unloaded = false;
    int m_operatorCounter = 0;
    int m_lastNodeIndex = 0;
    DetailsPanel* m_details = nullptr;
    ElidingLabel* m_tableNamePanel = nullptr; // status panel 2
    TreeBuildStack* m_treeStack = nullptr; // the tree, or its build's progress
    TableLauncher* m_launcher = nullptr;
    bool m_selectionChanged = false;
    QString m_appliedFilter = QStringLiteral("All");
    QString m_appliedValue;
    QString m_appliedOperator = QStringLiteral("=");
    int m_restoreDepth = 0;
};

} // namespace ludora
