#pragma once

#include <QString>

namespace ludora {
class CliRegistry;
struct CliContext;
// vps-update and vps-pictures: the commands that fetch from the network.
void registerVpsNetCommands(CliRegistry& registry);
// Runs one of them; the vpsnet module calls it (see core/modules.h).
int runVpsNetCommand(const QString& command, CliContext& cli);
} // namespace ludora
