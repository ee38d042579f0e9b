#pragma once

#include "ui/prompts.h"

#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ludora {

struct AppContext;
class MainWindowApi;

// "Import VPLauncher Data": merges the table descriptions of VPLauncher's
// vpLauncher.dat into the catalogue. Shown modally, owned by the main window.
class frmImport : public QDialog {
    Q_OBJECT
public:
    frmImport(AppContext& ctx, MainWindowApi* main, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    int updatedCount() const { return m_updated; }
    // The date in the date box, when it holds one.
    std::optional<QDate> chosenDate() const;

    // Closing is refused while an import runs.
    void done(int result) override;

    std::array<QRadioButton*, 2> optImport{}; // 0 "All Files", 1 "Files added"
    QLabel* lblAfter = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* cmdImport = nullptr;
    QLabel* lblReading = nullptr;
    QLabel* lblWriting = nullptr;
    QLabel* lblSkipped = nullptr;

public Q_SLOTS:
    // Start an import, or, once one has updated tables ("Done"), rebuild the
    // main window's tree and close.
    void cmdImport_Click();
    // One run; useDate limits it to the tables added after the date in the box.
    void ImportDAT(bool useDate);
    void SetBusy(bool busy);
    // Fills the date box with the days on which tables were added.
    void Form_Load();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshMainWindowOnce();
    void report(const QString& text, PromptIcon icon);
    void keepResponsive();

    AppContext& m_ctx;
    MainWindowApi* m_main = nullptr;
    bool m_busy = false;
    int m_updated = 0;
    bool m_changedCatalogue = false; // a run updated tables
    bool m_mainRefreshed = false;
    QElapsedTimer m_sinceEvents;
};

} // namespace ludora
