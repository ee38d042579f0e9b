#pragma once

namespace ludora {

class CliRegistry;

// ludora identify, ludora vps-updates.
void registerVpsCommands(CliRegistry& registry);

} // namespace ludora
