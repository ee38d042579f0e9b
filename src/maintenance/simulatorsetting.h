#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace ludora {

struct AppContext;
class SettingsStore;

// A path the program accepts as the simulator: after resolving, an existing
// executable regular file (nothing checks that it really is the simulator).
bool isAcceptableSimulatorPath(const QString& path);

// The absolute path stored for what the user gave: a path with a folder against
// the current folder ("./fakevp" would otherwise later resolve against the
// table's folder), a bare program name as found in PATH, and only there (the
// rule of launch/simulatorpath.h). Empty when nothing is found.
QString resolveSimulatorPath(const QString& path);

// Why an argument template cannot start a table (empty when it can): it must name
// the table with %TABLE% or %WINTABLE%, and close every double quote it opens. An
// empty template is fine: the launcher then chooses the arguments itself.
QString simulatorArgumentsProblem(const QString& argumentTemplate);

// VPEXE and VPARGS as stored (empty when absent).
QString storedSimulatorPath(const SettingsStore& settings);
QString storedSimulatorArguments(const SettingsStore& settings);

// Stores the simulator (resolved as above) under VPEXE and in the shared state, so
// the next launch uses it at once.
void storeSimulatorPath(AppContext& ctx, const QString& path);
// Stores the argument template under VPARGS (empty: the launcher's own choice).
void storeSimulatorArguments(AppContext& ctx, const QString& argumentTemplate);

// Ready-made argument templates. A preset with a program also sets the simulator
// (Wine); without one the simulator stays as it is.
struct SimulatorPreset {
    QString name;
    std::optional<QString> program;
    QString argumentTemplate;
};
QList<SimulatorPreset> simulatorPresets();

} // namespace ludora
