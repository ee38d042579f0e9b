#pragma once

namespace ludora {
class CliRegistry;
// The command-line commands of this area.
void registerImportCommands(CliRegistry& registry);
} // namespace ludora
