#pragma once

namespace ludora {

struct AppContext;
class MainWindowApi;

// The Utilities menu's "&Update CRC's": asks first, then runs the update in frmCRC.
void updateCrcsCommand(AppContext& ctx, MainWindowApi& main);

} // namespace ludora
