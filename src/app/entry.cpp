#include "app/entry.h"

#include "core/appcontext.h"
#include "core/datafolder.h"

#include <QFileInfo>

namespace ludora {

GlobalOptions parseOptions(int argc, char** argv)
{
    GlobalOptions o;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--data-dir")) {
            if (i + 1 >= argc) {
                o.error = QStringLiteral("--data-dir needs a folder");
                return o;
            }
            o.dataDir = QString::fromLocal8Bit(argv[++i]);
        } else if (a.startsWith(QLatin1String("--data-dir="))) {
            o.dataDir = a.mid(11);
        } else if (a == QLatin1String("--yes") || a == QLatin1String("-y")) {
            o.yes = true;
        } else if (o.command.isEmpty() && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            o.help = true;
        } else if (o.command.isEmpty() && (a == QLatin1String("--version") || a == QLatin1String("-v"))) {
            o.version = true;
        } else if (o.command.isEmpty() && a.startsWith(QLatin1String("--"))) {
            o.error = QStringLiteral("unknown option %1 (see ludora --help)").arg(a);
            return o;
        } else if (o.command.isEmpty() && a.startsWith(QLatin1Char('-'))) {
            // Qt's own options (-platform, -style ...) belong to the window.
            if (a == QLatin1String("-platform") || a == QLatin1String("-style") || a == QLatin1String("-display"))
                ++i;
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.commandArgs.append(a);
        }
    }
    return o;
}

QString programDir(const char* argv0)
{
    const QString handed = qEnvironmentVariable(ProgramDirVariable);
    if (!handed.isEmpty())
        return handed;
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    return QFileInfo(target.isEmpty() ? QString::fromLocal8Bit(argv0) : target).absolutePath();
}

AppContext makeContext(const DataFolder& folder, SettingsStore& settings, const Clock& clock, Prompts* prompts)
{
    AppContext ctx;
    ctx.dataFolder = folder.path;
    ctx.settings = &settings;
    ctx.clock = &clock;
    ctx.prompts = prompts;
    fillFixedTables(ctx);
    return ctx;
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QString noDisplayMessage()
{
    return QStringLiteral("ludora: the main window needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n"
                          "Catalogue commands run without one: see ludora --help.");
}

} // namespace ludora
