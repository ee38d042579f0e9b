#pragma once

#include "scores/nvscores.h"

#include <QString>

namespace ludora {

class NvMapLibrary;

// A table's scores and where they come from, or in one line why there are none.
struct TableScores {
    enum class State {
        Scores, // scores was read (from a .nv file or the simulator's store)
        NoRom, // the script names no ROM and saves nothing the program finds
        NotPlayed, // no .nv file (nor saved values) yet
        NoMap, // the ROM has no memory map
        Failed, // the file or the script could not be read; reason says why
    };
    State state = State::NoRom;
    QString reason; // "no ROM", "not played yet", "no map for <rom>", ...
    NvScores scores;
};

// The scores of the table file at tablePath. The ROM comes from the table's
// script; of several ROMs the one whose .nv file was written last is read, from
// nvram/<rom>.nv under the PinMAME folders the simulator uses for the table. A
// table without a ROM has its scores read from the values its script saved in
// the simulator's store (VPReg), under its cGameName.
TableScores scoresOfTable(const QString& tablePath, NvMapLibrary& maps);

} // namespace ludora
