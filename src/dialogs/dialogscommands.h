#pragma once

namespace ludora {
class CliRegistry;
// The command-line commands of this area.
void registerDialogsCommands(CliRegistry& registry);
} // namespace ludora
