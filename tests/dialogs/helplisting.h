#pragma once

#include "support/ludoraprocess.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace ludora::test {

// What `ludora --help` lists: the global options and every command with its usage
// line and the options that line names. The manual page and the shell completion
// are checked against it, so neither drifts from the program.
struct HelpCommand {
    QString name;
    QString usage; // "list [--filter KEY] ... [--json]"
    QStringList options; // "--filter", ..., "--json"
};

struct HelpListing {
    QStringList globalOptions; // "--data-dir", "--yes", "-y", "--help", "--version"
    QList<HelpCommand> commands;
    QString error; // why the listing could not be read
};

inline QStringList optionsIn(const QString& text)
{
    QStringList options;
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[a-z][a-z-]*)"));
    for (auto m = option.globalMatch(text); m.hasNext();) {
        const QString o = m.next().captured(1);
        if (!options.contains(o))
            options << o;
    }
    return options;
}

inline HelpListing readHelpListing()
{
    HelpListing listing;
    const LudoraRun run = runLudora({QStringLiteral("--help")});
    if (run.exitCode != 0) {
        listing.error = QStringLiteral("ludora --help ended with %1: %2").arg(run.exitCode).arg(run.err);
        return listing;
    }
    enum { Intro, Options, Commands } part = Intro;
    for (const QString& line : run.out.split(QLatin1Char('\n'))) {
        if (line == QLatin1String("Options:")) {
            part = Options;
        } else if (line == QLatin1String("Commands:")) {
            part = Commands;
        } else if (line.isEmpty()) {
            if (part == Commands && !listing.commands.isEmpty())
                break;
        } else if (part == Options && line.startsWith(QLatin1String("  -"))) {
            // "  --yes, -y        answer yes ...": the options before the description.
            listing.globalOptions << optionsIn(line.trimmed().section(QStringLiteral("  "), 0, 0));
        } else if (part == Commands && line.startsWith(QLatin1String("  ")) && !line.startsWith(QLatin1String("   "))) {
            // "  usage   summary", or a long usage alone with its summary on the next line.
            const QString usage = line.mid(2).section(QRegularExpression(QStringLiteral("\\s{2,}")), 0, 0).trimmed();
            listing.commands.append({usage.section(QLatin1Char(' '), 0, 0), usage, optionsIn(usage)});
        }
    }
    if (listing.commands.isEmpty() || listing.globalOptions.isEmpty())
        listing.error = QStringLiteral("no commands or options in ludora --help:\n") + run.out;
    return listing;
}

} // namespace ludora::test
