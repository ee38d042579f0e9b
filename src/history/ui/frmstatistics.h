#pragma once

#include "history/playstatistics.h"

#include <QDialog>

class QChartView;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace ludora {

struct AppContext;

// The statistics of the play history (Utilities > Statistics...): hours and plays
// by month over the last two years, the tables played longest, time by maker and by
// decade, failed starts by reason. One page a chart, its numbers in a table beside it.
class frmStatistics : public QDialog {
    Q_OBJECT
public:
    explicit frmStatistics(AppContext& ctx, QWidget* parent = nullptr);

    // Reads the history and fills every page; false (a message shown) when it cannot be read.
    bool load();
    const PlayStatistics& statistics() const { return m_stats; }

    QLabel* lblTotals = nullptr;
    QTabWidget* tabPages = nullptr;
    // Page order: months, tables, makers, decades, failed starts.
    QList<QChartView*> charts;
    QList<QTableWidget*> tables;

private:
    void fill();

    AppContext& m_ctx;
    PlayStatistics m_stats;
};

// Opens the window over the main window, modal.
void showStatisticsWindow(AppContext& ctx, QWidget* owner);

} // namespace ludora
