#include "browser/browsercommands.h"

#include "app/appcontext.h"
#include "app/cli.h"
#include "browser/filterkinds.h"
#include "catalogue/cataloguedatabase.h"

namespace ludora {

namespace {

// ludora list: the rows the main window's tree would show, in the same order.
int runList(CliContext& cli)
{
    QString key = QStringLiteral("All");
    QString op = QStringLiteral("=");
    QString value;
    QString order = QStringLiteral("Table Name");
    if (!cli.takeOption(QStringLiteral("--filter"), &key) || !cli.takeOption(QStringLiteral("--op"), &op)
        || !cli.takeOption(QStringLiteral("--value"), &value) || !cli.takeOption(QStringLiteral("--order"), &order))
        return CliUsage;
    const bool desc = cli.takeFlag(QStringLiteral("--desc"));
    const bool json = cli.takeFlag(QStringLiteral("--json"));
    if (!cli.args.isEmpty()) {
        cli.err << "ludora list: unexpected argument '" << cli.args.first() << "'" << Qt::endl;
        return CliUsage;
    }
    const FilterKind* kind = findFilterKind(key);
    if (!kind) {
        QStringList keys;
        for (const FilterKind& k : filterKinds())
            keys << k.key;
        cli.err << "ludora list: unknown filter '" << key << "' (one of: " << keys.join(QStringLiteral(", ")) << ")"
                << Qt::endl;
        return CliUsage;
    }
    if (kind->takesValue()) {
        const QString message = filterValidationMessage(*kind, value);
        if (!message.isEmpty()) {
            cli.err << "ludora list: " << message << Qt::endl;
            return CliUsage;
        }
    }
    DbError error;
    const auto statement = buildFilterStatement(key, value, op, &error);
    const auto clause = statement ? buildOrderClause(order, desc ? QStringLiteral("Desc") : QStringLiteral("Asc"), &error)
                                  : std::nullopt;
    if (!statement || !clause) {
        cli.err << "ludora list: " << error.description << Qt::endl;
        return CliUsage;
    }
    const auto rows = cli.app.catalogue->query(statement->sql + *clause, statement->values, &error);
    if (!rows) {
        cli.err << "ludora list: " << error.number << ": " << error.description << Qt::endl;
        return CliFailed;
    }
    if (json)
        cli.out << rowsToJson(*rows);
    else
        cli.out << rowsToText(*rows, {QStringLiteral("ID"), QStringLiteral("DisplayName"), QStringLiteral("Author"),
                                      QStringLiteral("Company"), QStringLiteral("Year"), QStringLiteral("TimesPlayed"),
                                      QStringLiteral("FileName")});
    cli.out.flush();
    cli.err << rows->rowCount() << " Tables in list." << Qt::endl;
    return CliOk;
}

} // namespace

void registerBrowserCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("list"),
                  QStringLiteral("list [--filter KEY] [--op OP] [--value V] [--order FIELD] [--desc] [--json]"),
                  QStringLiteral("the catalogue rows a filter selects, in the tree's order"), true, runList});
}

} // namespace ludora
