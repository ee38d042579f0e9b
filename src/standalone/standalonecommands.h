#pragma once

namespace ludora {

class CliRegistry;

// ludora check, ludora patch, ludora patches-update.
void registerStandaloneCommands(CliRegistry& registry);

} // namespace ludora
