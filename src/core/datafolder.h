#pragma once

#include <QString>

namespace ludora {

struct DataFolder {
    QString path;
    bool isDefault = false; // the per-user folder, created on first run
};

// --data-dir DIR, else $LUDORA_HOME, else the executable's folder when a
// pinball.mdb stands there (a portable install), else $XDG_DATA_HOME/ludora.
DataFolder resolveDataFolder(const QString& dataDirOption, const QString& executableDir);

// The running program's file (/proc/self/exe), links resolved.
QString runningProgramPath();

// The installed share folder of a program that stands in programDir: with the
// program in <prefix>/bin (or another program folder of the install), it is
// <prefix>/share/ludora, wherever the prefix was moved or unpacked to. Empty when
// programDir is not a program folder of an install (a build tree).
QString installedShareFolder(const QString& programDir);

// The source tree a program of a build tree was built from, written beside it at
// configure time as <program>.source-tree. Empty for an installed program.
QString buildSourceTree(const QString& programPath);

// A read-only resource (sound, help, icon): the data folder first, then the
// installed share folder, then the build's source tree. Empty when none has it.
QString findResource(const QString& dataFolder, const QString& name);

} // namespace ludora
