#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace ludora {

// The one rule for naming the simulator, for set-simulator, the settings window
// and play --simulator alike: a bare program name ("VPinballX_GL") is looked up
// in PATH, and only there; a name with a "/" is a path, taken against the current
// folder. Empty when a bare name is not in PATH. (Header only: the launch and
// maintenance areas both use it, and neither builds on the other.)
inline QString resolveSimulatorProgram(const QString& given)
{
    if (given.isEmpty())
        return {};
    if (!given.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(given);
    return QDir::cleanPath(QDir::current().absoluteFilePath(given));
}

// Why the program given cannot be the simulator, naming it; empty when it can:
// it must be found, be a regular file and be executable.
inline QString simulatorProgramProblem(const QString& given)
{
    if (given.isEmpty())
        return QStringLiteral("no simulator is set");
    const QString path = resolveSimulatorProgram(given);
    if (path.isEmpty())
        return QStringLiteral("no program named '%1' in PATH").arg(given);
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("'%1' does not exist").arg(path);
    if (!info.isFile())
        return QStringLiteral("'%1' is not a program file").arg(path);
    if (!info.isExecutable())
        return QStringLiteral("'%1' is not executable").arg(path);
    return {};
}

} // namespace ludora
