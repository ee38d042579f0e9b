#pragma once

namespace ludora {
class CliRegistry;
// history and stats: the play history and its sums. They need Qt Core and SQLite only.
void registerHistoryCommands(CliRegistry& registry);
} // namespace ludora
