#pragma once

#include "scores/nvscores.h"

#include <QString>

namespace ludora {

class NvMapLibrary;

// Reads a .nv file (a regular file of at most kMaxNvFileBytes) and decodes it
// through the ROM's map. Every failure is said in error: "no map for <rom>", a
// file that cannot be read, a broken map, a truncated file.
NvScores readNvFile(const QString& path, const QString& rom, NvMapLibrary& maps);

// The ROM a .nv file is named after: its name without ".nv".
QString romOfNvFile(const QString& path);

} // namespace ludora
