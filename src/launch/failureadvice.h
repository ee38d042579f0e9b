#pragma once

#include "launch/startoutcome.h"

#include <QString>
#include <functional>

namespace ludora {

// What the user can do about a failed start, for the message after it.
//
// The readiness check (src/standalone) knows the table: whether a patched script
// exists for it, which ROM is missing and where PinMAME looks. It installs its own
// adviser with setFailureAdviser(); what that returns comes first. Without one, or
// when it has nothing to say, the advice is general, by the kind of failure.
using FailureAdviser = std::function<QString(const QString& tablePath, const StartOutcome& outcome)>;
void setFailureAdviser(FailureAdviser adviser);

QString failureAdvice(const QString& tablePath, const StartOutcome& outcome);
// The general advice alone (empty when there is none for that reason).
QString generalFailureAdvice(const StartOutcome& outcome);

} // namespace ludora

namespace ludora {

// How many of the simulator's last lines the message shows.
inline constexpr int kMessageOutputLines = 12;

// The message after a failed start: the table, the reason, the advice when there is
// one, and the simulator's last lines (made safe to show, each cut to a readable length).
QString failedStartMessage(const QString& displayName, const StartOutcome& outcome, const QString& advice,
                           const QStringList& lastLines);

} // namespace ludora
