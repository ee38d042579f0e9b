#pragma once

#include "scores/tablescores.h"

#include <QFileSystemWatcher>
#include <QFrame>
#include <QFutureWatcher>
#include <QString>

class QLabel;
class QTableWidget;

namespace ludora {

struct AppContext;

// The details panel's High Scores page: the high scores of the shown table: rank, initials and score
// (the locale's digit grouping), the mode champions below, or one line saying
// why there are none ("no ROM", "not played yet", "no map for <rom>"). The files
// are read off the interface thread; the box reads them again when the game's
// .nv file or the simulator's store changes (a play has ended).
class HighScoresBox : public QFrame {
    Q_OBJECT
public:
    explicit HighScoresBox(AppContext& ctx, QWidget* parent = nullptr);
    ~HighScoresBox() override;

    void showTable(const QString& tablePath);
    void clearTable();
    // Reads the shown table's scores again.
    void refresh();
    // A read is under way whose result the box has not shown yet.
    bool isLoading() const { return m_reading; }

    QLabel* lblScoresState = nullptr;
    QTableWidget* tblHighScores = nullptr;
    QTableWidget* tblChampions = nullptr;

Q_SIGNALS:
    // The box shows what the last read found.
    void filled();

private:
    void startRead();
    void onRead();
    void show(const TableScores& scores);
    void watch(const QString& tablePath, const TableScores& scores);

    AppContext& m_ctx;
    QString m_tablePath;
    QFutureWatcher<TableScores> m_read;
    QFileSystemWatcher m_watcher;
    bool m_reading = false;
    bool m_again = false; // asked again while a read was running
    quint64 m_generation = 0;
    quint64 m_readGeneration = 0;
};

} // namespace ludora
