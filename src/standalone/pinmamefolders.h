#pragma once

#include <QString>
#include <QStringList>

namespace ludora {

// PinMAME base folders for a table, in the simulator's lookup order; each holds
// roms/ and nvram/. The table's own pinmame/ beside it, then the folder the
// settings name (PinMAMEPath: the table's own .ini first, then VPinballX.ini;
// relative to the table's folder when relative), else the user's ~/.pinmame/.
// The folders are listed whether or not they exist.
QStringList pinmameFolders(const QString& tablePath);

// The same with the settings file given (tests, and callers that found it once).
QStringList pinmameFolders(const QString& tablePath, const QString& simulatorIni);

} // namespace ludora
