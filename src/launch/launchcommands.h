#pragma once

#include <QString>

namespace ludora {
class CliRegistry;
struct CliContext;
// The command-line commands of this area.
void registerLaunchCommands(CliRegistry& registry);
// Runs one of them; the launch module calls it (see core/modules.h).
int runLaunchCommand(const QString& command, CliContext& cli);
} // namespace ludora
