#pragma once

#include <QString>

namespace ludora {

// What kind of failure a failed start's reason tells, as the simulator words it
// (the forms are those of the standalone build's log, see launch/startoutcome.cpp).
enum class FailureKind { Script, Rom, Crash, Status, Launch, Other };

FailureKind failureKind(const QString& reason);
// "Script errors", "ROMs not found", ... as the statistics list them.
QString failureKindText(FailureKind kind);

} // namespace ludora
