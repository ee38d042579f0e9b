#pragma once

namespace ludora {
class CliRegistry;
// The command-line commands of this area.
void registerBrowserCommands(CliRegistry& registry);
} // namespace ludora
