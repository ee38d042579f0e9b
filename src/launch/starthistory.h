#pragma once

#include <QString>
#include <optional>

namespace ludora {

struct AppContext;
class SimulatorRun;

// Every counted start goes into the play history (catalogue/historystatements.h).
// A history that cannot be written never stops a play: these calls fail silently.
namespace StartHistory {

// The start under way, at the clock's now; its history row, or nullopt when not written.
std::optional<qint64> begin(AppContext& ctx, qint64 tableId);
// The simulator never ran (none set, not found): a failed start of no seconds.
void failBeforeRun(AppContext& ctx, std::optional<qint64> startId, const QString& reason);
// Follows the run: its seconds every minute (what a stopped program keeps), then
// its outcome once it is over.
void follow(AppContext& ctx, std::optional<qint64> startId, SimulatorRun& run);

} // namespace StartHistory

} // namespace ludora
