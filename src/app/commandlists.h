#pragma once

#include <QString>

namespace ludora {

class CliRegistry;

// Which program runs a command. `ludora` runs the commands that need only Qt
// Core, SQLite and small C libraries, so they start without loading anything
// else (tests/app/test_commandline checks what it loads). It hands the others
// to ludora-tools with the same arguments: the commands that read table files
// or pictures, use the network or watch the simulator's windows; ludora-tools
// links libgsf, Qt Gui, Qt Network and xcb.
//
// A new area's commands are one line, `registerXxxCommands(r);`, in one of the
// two lists: registerLudoraCommands (app/ludoracommands.cpp) or
// registerToolsCommands (app/toolscommands.cpp). An area with commands of both
// kinds offers one register function for each, in files of their own, since
// `ludora` must not link the others. Nothing else changes: `ludora --help`
// lists ludora-tools' commands from a table the build writes by asking
// ludora-tools (addToolsCommandList).

// The commands `ludora` runs itself.
void registerLudoraCommands(CliRegistry& registry);
// The commands ludora-tools runs.
void registerToolsCommands(CliRegistry& registry);

// ludora-tools' commands as `ludora` knows them: program CliProgram::Tools and
// no run. Defined in the file the build writes (toolscommandlist.cpp).
void addToolsCommandList(CliRegistry& registry);
// That file's text, made from registerToolsCommands (empty when a text cannot
// be written as a literal).
QString toolsCommandListSource();

} // namespace ludora
