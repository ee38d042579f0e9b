#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace ludora {

struct AppContext;
class CheckJob;

// The standalone check on the Details page: the table's script, patch, ROM
// (with the folder it was found in) and backglass as the last check found
// them, what to do next, and Check Again and Install Patch. Reading files
// and downloading happen off the UI thread. Hidden for a table never checked.
class ReadinessBox : public QFrame {
    Q_OBJECT
public:
    explicit ReadinessBox(AppContext& ctx, QWidget* parent = nullptr);
    ~ReadinessBox() override;

    void showTable(qint64 id);
    void clearTable();

    QLabel* lblReadiness = nullptr;
    QToolButton* cmdCheckAgain = nullptr;
    QToolButton* cmdInstallPatch = nullptr;

Q_SIGNALS:
    void shown(); // the box shows the row's check (after a check or install too)

private:
    void fill();
    void checkAgain();
    void installPatch();

    AppContext& m_ctx;
    qint64 m_id = 0;
    CheckJob* m_job = nullptr;
};

// The text the box shows for a table (HTML), from the kept check.
QString readinessSummaryHtml(AppContext& ctx, qint64 id, bool* canInstall = nullptr);
// Every step to take for the table (the box's tool tip).
QStringList readinessSteps(AppContext& ctx, qint64 id);

} // namespace ludora
