#pragma once

namespace ludora {
class CliRegistry;
// crc: it reads files whole, never as table files, so it runs in ludora.
void registerCrcCommands(CliRegistry& registry);
} // namespace ludora
