#pragma once

namespace ludora {
class CliRegistry;
// The command-line commands of this part of the maintenance area.
void registerScanCommands(CliRegistry& registry);
} // namespace ludora
