#pragma once

#include <QString>

namespace ludora {

struct DataFolder {
    QString path;
    bool isDefault = false;   // the per-user folder, created on first run
};

// --data-dir DIR, else $LUDORA_HOME, else the executable's folder when a
// pinball.mdb stands there (a portable install), else $XDG_DATA_HOME/ludora.
DataFolder resolveDataFolder(const QString& dataDirOption, const QString& executableDir);

// A read-only resource (sound, help, icon): the data folder first, then the
// installed share folder, then the build's resources folder. Empty when none has it.
QString findResource(const QString& dataFolder, const QString& name);

} // namespace ludora
