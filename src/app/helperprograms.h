#pragma once

#include <QString>

namespace ludora {

// The programs `ludora` hands work to, with the same arguments: the main window's
// (no command given) and ludora-tools (a command that reads table files or
// pictures, uses the network or watches X windows: see app/commandlists.h).
inline constexpr const char* WindowProgramName = "ludora-window";
inline constexpr const char* ToolsProgramName = "ludora-tools";

// Where one of them is: in the installed libexec folder relative to this program
// (bin/ludora -> libexec/ludora/ludora-window), else beside this program (the
// build tree). Empty when neither has it.
QString helperProgramPath(const char* name);

// Becomes the helper program with this program's arguments, telling it the
// folder of the program the user started (ProgramDirVariable). Returns only
// when that fails, with a message on standard error; what describes the
// program in that message ("the main window's program").
int execHelperProgram(const char* name, const QString& what, char** argv);

} // namespace ludora
