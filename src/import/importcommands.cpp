#include "import/importcommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "catalogue/catalogdates.h"
#include "catalogue/filesystem.h"
#include "import/vplauncherimport.h"

#include <QDir>

namespace ludora {

namespace {

bool hasOption(const QStringList& args, const QString& name)
{
    for (const QString& a : args)
        if (a == name || a.startsWith(name + QLatin1Char('=')))
            return true;
    return false;
}

int runImportDat(CliContext& cli)
{
    const bool limited = hasOption(cli.args, QStringLiteral("--after"));
    QString afterText;
    if (!cli.takeOption(QStringLiteral("--after"), &afterText))
        return CliUsage;
    if (cli.args.size() != 1 || cli.args.first().startsWith(QLatin1String("--"))) {
        cli.err << "usage: ludora import-dat FILE [--after DATE]" << Qt::endl;
        return CliUsage;
    }
    const QString path = cli.args.first();

    DatImportOptions options;
    if (limited) {
        const auto after = parseUserDate(afterText);
        if (!after) {
            cli.err << "ludora: not a valid date: '" << afterText << "' (for example "
                    << QDate(2024, 3, 15).toString(Qt::ISODate) << ')' << Qt::endl;
            return CliUsage;
        }
        options.addedAfter = after->date();
    }
    if (FileSystem::GetFileName(path).isEmpty() || !FileSystem::FileExists(path)) {
        cli.err << "ludora: " << path << ": The selected File is not a valid VPLauncher.dat file" << Qt::endl;
        return CliFailed;
    }
    if (!cli.app.catalogue) {
        cli.err << "ludora: the catalogue is not open" << Qt::endl;
        return CliFailed;
    }

    cli.err << "Importing " << QDir::toNativeSeparators(path);
    if (options.addedAfter)
        cli.err << " into the tables added after " << options.addedAfter->toString(Qt::ISODate);
    cli.err << Qt::endl;
    // A line per record, as the window shows it (the scan and update-crcs print
    // theirs the same way): a long import shows it is moving.
    const auto onStep = [&cli](const DatImportStep& step) {
        if (step.kind == DatImportStep::Kind::Reading)
            cli.err << "Reading: " << step.record->name << " CRC: " << step.record->crcField << '\n';
    };
    const DatImportResult result = importDatFile(*cli.app.catalogue, path, options, onStep);
    cli.err.flush();
    switch (result.failure) {
    case DatImportResult::Failure::None: break;
    case DatImportResult::Failure::File:
        cli.err << "ludora: cannot read " << path << ": " << result.error.description << Qt::endl;
        return CliFailed;
    case DatImportResult::Failure::Catalogue:
        cli.err << "ludora: the catalogue was not changed: " << result.error.description << Qt::endl;
        return CliFailed;
    }

    cli.err << result.lines << " lines: " << result.updated << " records updated (" << result.rowsChanged
            << " tables written), " << result.unmatched << " matched no table, " << result.skipped
            << " skipped (fewer than seven fields)";
    if (result.rejected)
        cli.err << ", " << result.rejected << " refused by the catalogue";
    cli.err << Qt::endl;
    cli.out << result.updated << " updated, " << result.skipped << " skipped" << Qt::endl;
    return CliOk;
}

} // namespace

void registerImportCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("import-dat"), QStringLiteral("import-dat FILE [--after DATE]"),
                  QStringLiteral("merge VPLauncher's vpLauncher.dat into the catalogue (by CRC, else by name)"), true,
                  runImportDat});
}

} // namespace ludora
