#pragma once

namespace ludora {
class CliRegistry;
// vps-update and vps-pictures: they fetch with Qt Network (and check pictures
// with Qt Gui), so they run in ludora-tools.
void registerVpsNetCommands(CliRegistry& registry);
} // namespace ludora
