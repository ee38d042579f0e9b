#pragma once

#include "scores/nvscores.h"

#include <QByteArray>

namespace ludora {

// The JSON object of one table's scores, as `ludora scores --json` prints it:
//   {"rom": ..., "source": ..., "high_scores": [{"label", "short_label",
//    "initials" (only where the game keeps them), "score"}], "mode_champions": [...],
//   "last_game": [...], "bad_checksums": [...], "error": ...}
// Scores are written as JSON integers from their 64-bit values, digit for digit
// (never through a double, which loses digits past 2^53). indent: the spaces
// before the object's own lines.
QByteArray scoresJson(const NvScores& scores, int indent = 0);

} // namespace ludora
