#pragma once

namespace ludora {
class CliRegistry;
// The command-line commands of this area.
void registerPicturesCommands(CliRegistry& registry);
} // namespace ludora
