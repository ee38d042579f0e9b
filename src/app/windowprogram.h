#pragma once

#include <QString>

namespace ludora {

// The main window's own program, started by `ludora` when no command is given.
inline constexpr const char* WindowProgramName = "ludora-window";

// Where it is: in the installed libexec folder relative to this program
// (bin/ludora -> libexec/ludora/ludora-window), else beside this program (the
// build tree). Empty when neither has it.
QString windowProgramPath();

} // namespace ludora
