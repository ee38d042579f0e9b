#pragma once

namespace ludora {

class CliRegistry;

// The commands of the start-up itself: init (a new empty catalogue).
void registerAppCommands(CliRegistry& registry);

} // namespace ludora
