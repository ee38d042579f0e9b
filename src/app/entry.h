#pragma once

#include <QString>
#include <QStringList>

namespace ludora {

struct AppContext;
class Clock;
class Prompts;
class SettingsStore;
struct DataFolder;

// What `ludora` was asked for on its command line, before a command's own
// arguments. Shared by the command-line program and the window program, which
// both read the same options.
struct GlobalOptions {
    QString dataDir;
    bool help = false;
    bool version = false;
    bool yes = false;
    QString command;
    QStringList commandArgs;
    QString error;
};

GlobalOptions parseOptions(int argc, char** argv);

// The folder of the program the user started, for a portable install's
// pinball.mdb. The command-line program hands its own folder to the window
// program it starts (LUDORA_PROGRAM_DIR), which lives elsewhere once installed.
QString programDir(const char* argv0);
inline constexpr const char* ProgramDirVariable = "LUDORA_PROGRAM_DIR";

AppContext makeContext(const DataFolder& folder, SettingsStore& settings, const Clock& clock, Prompts* prompts);

// Without a display Qt would abort; say what to do instead.
bool hasDisplay();
QString noDisplayMessage();

} // namespace ludora
