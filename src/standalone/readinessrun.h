#pragma once

#include "standalone/tablecheck.h"

#include <QList>
#include <atomic>
#include <functional>

namespace ludora {

struct AppContext;
class CatalogueDatabase;

// Checks catalogued tables (all when ids is empty) and keeps the results in the
// catalogue, on every core. Unchanged tables are answered from what was kept.
// progress, when given, hears (done, total) on the calling thread as tables
// end, and at the end; cancel stops between tables (the tables done so far are kept).
struct ReadinessRunResult {
    QList<TableReadiness> tables;
    QString problem; // a catalogue failure; the patch list's absence is in listProblem
    QString listProblem;
    bool cancelled = false;
};
ReadinessRunResult checkCatalogue(CatalogueDatabase& db, const QString& patchListFile, const QList<qint64>& ids,
                                  const std::function<void(int done, int total)>& progress = {},
                                  const std::atomic<bool>* cancel = nullptr);

// The patch list file of the program: the PATCHES setting, else hashes.json in
// the data folder.
QString patchListFileOf(const AppContext& app);

// The scan's hook: checks the rows a scan added (maintenance/scanhooks.h).
void installReadinessScanHook();

} // namespace ludora
