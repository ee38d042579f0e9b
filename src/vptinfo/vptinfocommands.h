#pragma once

namespace ludora {
class CliRegistry;
// The command-line commands of this area.
void registerVptinfoCommands(CliRegistry& registry);
} // namespace ludora
