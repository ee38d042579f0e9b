#pragma once

#include "scores/nvmap.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace ludora {

// A line of a score table: the label the map gives, the initials where the game
// keeps them, the score. problem says why a value could not be read (the line
// stays, so the ranks keep their places).
struct ScoreLine {
    QString label;
    QString shortLabel;
    std::optional<QString> initials;
    std::optional<quint64> score;
    QString suffix; // the map's unit for a mode champion ("M", ...)
    QString problem;
};

// What a game's memory says about its scores.
struct NvScores {
    QString rom;
    QString source; // the .nv file's path
    QList<ScoreLine> highScores;
    QList<ScoreLine> modeChampions;
    QList<ScoreLine> lastGame; // the last game's player scores, where the file keeps them
    QString lastPlayed; // "YYYY-MM-DD HH:MM" where the map gives the clock
    QStringList badChecksums; // the labels of the ranges whose checksum is wrong
    QString error; // the whole file could not be decoded: why
    bool ok() const { return error.isEmpty(); }
};

// The largest .nv file read: the largest platform keeps 128 KiB.
constexpr qint64 kMaxNvFileBytes = 4 * 1024 * 1024;

// Decodes a .nv file's bytes through its map. A file too short for the high
// scores is an error ("truncated"); a value the map places outside the file is a
// problem of its line.
NvScores decodeNvScores(const QByteArray& bytes, const NvMap& map);

// Whether each checksummed range of the map is right in these bytes: the labels of
// those that are not (a range outside the file counts as wrong).
QStringList badChecksums(const QByteArray& bytes, const NvMap& map);

} // namespace ludora
