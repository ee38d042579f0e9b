#pragma once

#include <QString>
#include <QStringList>

namespace ludora {

// The program and arguments that start the simulator on one table. The program
// is started directly, never through a shell.
struct SimulatorCommand {
    QString program;
    QStringList arguments;
};

// simulatorPath: the VPEXE setting. argTemplate: the VPARGS setting (may be empty).
// - A template, when set, gives the arguments: split at blanks (double quotes keep
//   a part with blanks together), %TABLE% standing for the table's path and
//   %WINTABLE% for the same path as Wine sees it.
// - Otherwise a Windows build of the simulator (a path ending in ".exe") gets
//   "/Play" and "-" joined with the path, as it always did; any other build gets
//   "-play" and the path as an argument of its own.
SimulatorCommand simulatorCommand(const QString& simulatorPath, const QString& tablePath, const QString& argTemplate);

// The path as a Windows program under Wine sees it: an absolute Linux path on
// drive Z: with backslashes. A path that already names a drive is left alone.
QString wineTablePath(const QString& tablePath);

} // namespace ludora
