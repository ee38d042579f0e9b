#include "app/commandlists.h"

#include "core/cli.h"
#include "launch/launchcommands.h"
#include "maintenance/scancommands.h"
#include "scores/scorescommands.h"
#include "standalone/standalonecommands.h"
#include "vps/vpscommands.h"
#include "vps/vpsnetcommands.h"
#include "vptinfo/vptinfocommands.h"

#include <QStringList>

namespace ludora {

// In the order --help lists them, after ludora's own.
void registerToolsCommands(CliRegistry& r)
{
    registerVptinfoCommands(r);
    registerScanCommands(r);
    registerLaunchCommands(r);
    registerVpsCommands(r);
    registerVpsNetCommands(r);
    registerStandaloneCommands(r);
    registerScoresCommands(r);
}

namespace {

// A C++ raw string literal of the text; empty when the text would end it.
QString literal(const QString& text)
{
    const QString end = QStringLiteral(")cmd\"");
    return text.contains(end) ? QString() : QStringLiteral("R\"cmd(") + text + end;
}

} // namespace

QString toolsCommandListSource()
{
    CliRegistry registry;
    registerToolsCommands(registry);
    QString text = QStringLiteral(
        "// Written by the build from `ludora-tools --command-list FILE` (app/commandlists.h):\n"
        "// the commands ludora hands to ludora-tools.\n\n"
        "#include \"app/commandlists.h\"\n"
        "#include \"core/cli.h\"\n\n"
        "namespace ludora {\n\n"
        "void addToolsCommandList(CliRegistry& registry)\n{\n"
        "    const auto add = [&registry](const char* name, const char* usage, const char* summary, bool "
        "needsCatalogue) {\n"
        "        registry.add({QString::fromUtf8(name), QString::fromUtf8(usage), QString::fromUtf8(summary),\n"
        "                      needsCatalogue, {}, CliProgram::Tools});\n"
        "    };\n");
    for (const CliCommand& c : registry.commands()) {
        const QString name = literal(c.name), usage = literal(c.usage), summary = literal(c.summary);
        if (name.isEmpty() || usage.isEmpty() || summary.isEmpty())
            return {};
        text += QStringLiteral("    add(%1, %2, %3, %4);\n")
                    .arg(name, usage, summary, c.needsCatalogue ? QStringLiteral("true") : QStringLiteral("false"));
    }
    text += QStringLiteral("}\n\n} // namespace ludora\n");
    return text;
}

} // namespace ludora
