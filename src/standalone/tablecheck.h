#pragma once

#include "catalogue/readinessstatements.h"
#include "standalone/patchlist.h"
#include "standalone/patchstate.h"
#include "standalone/romcheck.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace ludora {

// The whole check of one table for the standalone simulator: its script, the
// patch state, the ROM and the backglass, and whether it will play.
struct TableReadiness {
    qint64 id = 0;
    QString tablePath;
    TableScript::State scriptState = TableScript::State::Unreadable;
    QString scriptError;
    ScriptHashes hashes; // empty unless the script was read
    bool loadsPinmame = false;
    QStringList romNames;
    QString sidecar; // the sidecar the simulator would play, or empty
    PatchVerdict patch;
    RomCheck rom;
    QString backglass; // the .directb2s the simulator would load, or empty
    bool tableFileRead = false; // false when the remembered facts of an unchanged file were used

    // Nothing the check knows of keeps the table from playing.
    bool willPlay() const;
    // What to do, one step per line, for a table that will not play (or
    // what is worth knowing for one that will).
    QStringList nextSteps() const;
};

// Checks tables with one patch list and the simulator's settings file found once.
class ReadinessChecker {
public:
    explicit ReadinessChecker(const PatchList* list, QString simulatorIni = QString());

    // A remembered row of the same file (same name, size and time) spares
    // reading the table file, and a remembered ROM verdict of the same zip
    // spares reading the zip. row receives what to remember now.
    TableReadiness check(qint64 id, const QString& tablePath, const std::optional<ReadinessRow>& remembered,
                         ReadinessRow* row, const QString& checkedAt = QString()) const;

private:
    const PatchList* m_list;
    QString m_ini;
};

// The result as JSON (the keys of `ludora check --json`).
QJsonObject readinessJson(const TableReadiness& r);

// The result from a remembered row alone, without looking at any file.
TableReadiness readinessFromRow(const ReadinessRow& row);

} // namespace ludora
