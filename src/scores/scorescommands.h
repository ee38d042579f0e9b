#pragma once

namespace ludora {

class CliRegistry;

// ludora scores ID... [--json] and ludora scores --nv FILE... [--rom NAME] [--json]:
// a table's high scores, mode champions and last game, from its ROM's .nv file or
// the simulator's own store. Needs Qt Core and the catalogue; a table's script is
// read from its file (libgsf, loaded when first read).
void registerScoresCommands(CliRegistry& r);

} // namespace ludora
