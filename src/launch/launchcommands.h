#pragma once

namespace ludora {
class CliRegistry;
// play: it watches the simulator's windows through xcb, so it runs in ludora-tools.
void registerLaunchCommands(CliRegistry& registry);
} // namespace ludora
