#pragma once

namespace ludora {
class CliRegistry;
// vps-update and vps-pictures: the commands that fetch from the network.
void registerVpsNetCommands(CliRegistry& registry);
} // namespace ludora
