#pragma once

#include "scores/nvscores.h"

#include <QList>
#include <QPair>
#include <QString>

namespace ludora {

// The simulator's own store of what table scripts save (SaveValue "set", "name",
// value), where tables without a ROM keep their high scores and initials.
//
// Visual Pinball's ScriptGlobalTable::SaveValue / LoadValue (src/core/ScriptGlobalTable.cpp
// of vpinball/vpinball) keep them, on Windows, in user/VPReg.stg: a compound file
// with one storage per set name (the script's cGameName, mostly) and one stream per
// value, the value as UTF-16LE text without terminator. Its FileLayout.md (10.8.1)
// places user/VPReg.stg in the table's own folder. The standalone build writes
// the same sets to VPReg.ini instead (a section per set, name=value lines), in the
// folder of its [Standalone] VPRegPath setting ("./": the table's folder), else in
// its preferences folder.

struct SavedValues {
    QString path; // the file read
    QString set; // the storage or section
    QList<QPair<QString, QString>> values; // in the file's order
    bool found = false; // the file holds the set
    QString error; // the file could not be read: why
};

// The largest store read: a store of a few hundred tables' values is under a
// megabyte. The bound also bounds the directory the compound-file library walks
// (at most 32,768 entries), which it does recursively.
constexpr qint64 kMaxVpRegBytes = 4 * 1024 * 1024;
// The most values kept of one set, and the longest value.
constexpr int kMaxSavedValues = 4096;
constexpr int kMaxSavedValueChars = 4096;

// The set's values in a VPReg.stg.
SavedValues readVpRegStg(const QString& path, const QString& set);
// The set's values in a VPReg.ini.
SavedValues readVpRegIni(const QString& path, const QString& set);

// The high scores among saved values, by the names scripts use: HighScore1 ..
// HighScoreN with HighScore1Name ..; HSScore1 / HSName1; else a single HighScore
// (or Hiscore) with HSName / HighScoreName. Ranked by the number in the name.
QList<ScoreLine> scoresFromSavedValues(const QList<QPair<QString, QString>>& values);

} // namespace ludora
