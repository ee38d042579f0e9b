#pragma once

#include "scores/nvscores.h"

#include <QLocale>
#include <QString>

namespace ludora {

// A score as the user reads it: the locale's digit grouping ("7,500,000,000"),
// the map's suffix after it.
QString scoreText(const ScoreLine& line, const QLocale& locale = QLocale());

// The table of scores for a terminal: a heading line, then a line per score
// (rank, initials, score), the mode champions and the last game below. Every text
// from a file goes through terminalText().
QString scoresText(const NvScores& scores, const QLocale& locale = QLocale());

} // namespace ludora
