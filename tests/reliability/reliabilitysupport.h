#pragma once

// What the hostile-input and fault tests share: running the real program, and
// the whole catalogue as text to compare before and after.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "support/fakedetailshost.h"
#include "support/ludoraprocess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace ludora::test {

// The main window as the details panel sees it: one selected node with this tag.
// The shared host, on a shown table.
struct FakeHost : FakeDetailsHost {
    FakeHost()
    {
        text = QStringLiteral("shown");
        index = 1;
        captionText = QStringLiteral("Ludora");
    }
};

using Run = LudoraRun;

// Every row as one text (columns joined by a unit separator, null shown as such), in ID order.
inline QStringList dumpRows(CatalogueDatabase& db, const QString& where = {})
{
    QStringList rows;
    const auto set =
        CatalogueSql::query(db, QStringLiteral("SELECT * FROM Tables ") + where + QStringLiteral(" ORDER BY ID"));
    for (int r = 0; set && r < set->rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < set->columnCount(); ++c)
            values << (set->value(r, c).isNull() ? QStringLiteral("<null>") : set->value(r, c).toString());
        rows << values.join(QChar(0x1f));
    }
    return rows;
}

// Starts the real program and kills it (SIGKILL) as soon as killWhen says so,
// given what it has written to standard error so far; polled every few
// milliseconds. True when it was killed while still running.
template <typename Predicate>
bool runAndKill(const QString& dataDir, const QStringList& args, Predicate killWhen, int timeoutMs = 60000)
{
    QProcess p;
    p.setProgram(QStringLiteral(LUDORA_EXECUTABLE));
    p.setArguments(QStringList{QStringLiteral("--data-dir"), dataDir} + args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setReadChannel(QProcess::StandardError);
    p.start();
    if (!p.waitForStarted())
        return false;
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (p.state() == QProcess::Running && clock.elapsed() < timeoutMs) {
        p.waitForReadyRead(2);
        err += p.readAllStandardError();
        if (killWhen(err)) {
            const bool running = p.state() == QProcess::Running;
            p.kill(); // SIGKILL
            p.waitForFinished();
            return running && p.exitStatus() == QProcess::CrashExit;
        }
    }
    p.kill();
    p.waitForFinished();
    return false;
}

inline QString integrityCheck(CatalogueDatabase& db)
{
    const auto set = CatalogueSql::query(db, QStringLiteral("PRAGMA integrity_check"));
    return set && set->rowCount() > 0 ? set->value(0, 0).toString() : QStringLiteral("<no answer>");
}

} // namespace ludora::test
