#pragma once

#include <QString>
#include <QStringList>

namespace ludora {

// Where the simulator's standalone build (VPinballX_BGFX on Linux) keeps and
// finds its files, as its public documents describe them.

// The global settings file VPinballX.ini the simulator reads, or empty when there
// is none. 10.8.1 and later keep it in a folder per minor version under the
// preference folder, ~/.local/share/VPinballX/<major.minor>/ (XDG_DATA_HOME
// when set, as SDL_GetPrefPath has it); earlier standalone builds kept it as
// ~/.vpinball/VPinballX.ini. The newest version folder that holds one wins.
QString simulatorSettingsFile();

// The table's own settings file that overrides the global one: <table>.ini
// beside the table, else <folder name>.ini; empty when neither exists.
QString tableSettingsFile(const QString& tablePath);

// A value of an INI file ("[Section]" and "Key = Value" lines; keys and sections
// without regard to case); empty when the file, section or key is missing. Reads
// at most 1 MB of a regular file.
QString iniValue(const QString& path, const QString& section, const QString& key);

// The companion file the simulator loads for a table: <table><suffix> beside the
// table, else <folder name><suffix> in the table's folder; empty when neither
// is a regular file. suffix: ".vbs" (the sidecar script), ".directb2s".
QString companionFile(const QString& tablePath, const QString& suffix);
// The two names companionFile looks at, in order.
QStringList companionCandidates(const QString& tablePath, const QString& suffix);

} // namespace ludora
