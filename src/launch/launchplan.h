#pragma once

#include "launch/simulatorcommand.h"

#include <QString>

namespace ludora {

struct AppContext;

// The launcher's own messages.
namespace LaunchMessages {
inline const QString NoSimulator = QStringLiteral("Please Set the location of the VP executable");
inline const QString NotFound = QStringLiteral("The Visual Pinball Executable Could not Be Found!!");
} // namespace LaunchMessages

// What the launcher works out before it starts the simulator on one table.
struct LaunchPlan {
    QString baseName; // as the simulator's window titles show it
    QString workingDirectory; // the table's folder; empty: stay where we are
    QString simulatorFolder; // empty when the simulator is found through PATH ("wine")
    SimulatorCommand command;
};

// The table's path as the simulator gets it: a relative Linux path made absolute
// against the current folder; an absolute path or one written on Windows as it is.
QString absoluteTablePath(const QString& fileName);

// The plan for SimulatorPath, the VPARGS template and the table's path.
LaunchPlan planLaunch(const AppContext& ctx, const QString& fileName);

// A folder that is named but does not exist (an empty name is not missing).
bool folderMissing(const QString& folder);

} // namespace ludora
