#pragma once

#include <QString>
#include <functional>

namespace ludora {

struct CliContext;

// Work that needs a library most commands never use (Qt Gui for pictures, Qt
// Network for downloads, xcb for the simulator's windows) lives in a module,
// ludora-NAME.so, loaded the first time that work runs: the other commands start
// without those libraries. A module is found beside the running program, in the
// folder of the window's program of an install, or in the build tree.

// The module's handle (kept for the whole run), or null with error set.
void* loadModule(const QString& name, QString* error);
// A function the module exports, or null with error set.
void* moduleFunction(const QString& name, const char* function, QString* error);

// The run of a command that lives in a module: it loads the module and calls its
// ludora_run_command (see LUDORA_MODULE_COMMANDS). A module that cannot be
// loaded is a reported failure.
std::function<int(CliContext&)> moduleCommand(const QString& module, const QString& command);

// What a command module exports: runs the command of that name.
using ModuleCommandRun = int (*)(const QString& command, CliContext& cli);
inline constexpr const char* ModuleCommandFunction = "ludora_run_command";

} // namespace ludora
