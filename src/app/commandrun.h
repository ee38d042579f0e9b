#pragma once

#include <QString>

namespace ludora {

struct CliCommand;
struct GlobalOptions;

// Runs a command headless, as both `ludora` and ludora-tools do: opens the
// catalogue of the data folder (resolved with startedFrom, the folder of the
// program the user started) when the command needs it, then runs it. Returns
// the exit status.
int runCliCommand(const CliCommand& command, const GlobalOptions& options, const QString& startedFrom, int argc,
                  char** argv);

} // namespace ludora
