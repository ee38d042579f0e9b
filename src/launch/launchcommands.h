#pragma once

namespace ludora {
class CliRegistry;
// The command-line commands of this area.
void registerLaunchCommands(CliRegistry& registry);
} // namespace ludora
