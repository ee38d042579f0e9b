#pragma once

namespace ludora {
class CliRegistry;
// scan and update-crcs: they go over the catalogue's table files (scan reads
// their TableInfo), so they run in ludora-tools.
void registerScanCommands(CliRegistry& registry);
} // namespace ludora
