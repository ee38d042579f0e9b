#include "browser/browsercommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "browser/filterkinds.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/rowset.h"
#include "catalogue/schema.h"

#include <algorithm>

namespace ludora {

namespace {

// ludora list: the rows the main window's tree would show, in the same order.
int runList(CliContext& cli)
{
    QString key = QStringLiteral("All");
    QString op = QStringLiteral("=");
    QString value;
    QString order = QStringLiteral("Table Name");
    const bool valueGiven = std::any_of(cli.args.begin(), cli.args.end(), [](const QString& a) {
        return a == QLatin1String("--value") || a.startsWith(QLatin1String("--value="));
    });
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
    if (kind->takesValue() && !valueGiven) {
        cli.err << "ludora list: the filter " << kind->key << " needs a value: add --value V" << Qt::endl;
        return CliUsage;
    }
    if (kind->takesValue()) {
        const QString message = filterValidationMessage(*kind, value);
        if (!message.isEmpty()) {
            cli.err << "ludora list: " << message << Qt::endl;
            return CliUsage;
        }
    }
    // A listing of the whole catalogue can run to 100,000 rows: the JSON form is
    // written row by row as the rows come, and the text form reads only the
    // columns it shows, so memory stays small whatever the catalogue's size.
    using C = TableColumn;
    static const QList<TableColumn> textColumns = {C::ID,   C::DisplayName, C::Author,  C::Company,
                                                   C::Year, C::TimesPlayed, C::FileName};
    // The JSON form names the nineteen listed columns: the VPS ids stay out of it.
    static const QList<TableColumn> jsonColumns = [] {
        QList<TableColumn> columns;
        for (const QString& name : listedColumns())
            columns << *tableColumnNamed(name);
        return columns;
    }();
    const QList<TableColumn>& selected = json ? jsonColumns : textColumns;
    QStringList names;
    for (const TableColumn c : selected)
        names << columnName(c);
    DbError error;
    const auto filter = tableFilter(key, value, op, &error);
    const auto clause =
        filter ? tableOrder(order, desc ? QStringLiteral("Desc") : QStringLiteral("Asc"), &error) : std::nullopt;
    if (!filter || !clause) {
        cli.err << "ludora list: " << error.description << Qt::endl;
        return CliUsage;
    }
    qint64 count = 0;
    if (json) {
        // Each row goes straight into the writer, which is drained as it fills.
        JsonRowWriter writer;
        const bool ok = statements::forEachFilteredRow(
            *cli.app.catalogue, *filter, *clause, selected,
            [&](const CatalogueRow& q) {
                if (count == 0)
                    writer.setColumns(names);
                writer.addRow(q);
                ++count;
                if (writer.text().size() > 1 << 16) {
                    writeUtf8(cli.out, writer.text());
                    writer.text().resize(0);
                }
                return true;
            },
            &error);
        if (!ok) {
            writeUtf8(cli.out, writer.text());
            cli.out.flush();
            cli.err << "ludora list: " << error.number << ": " << error.description << Qt::endl;
            return CliFailed;
        }
        writer.finish();
        writeUtf8(cli.out, writer.text());
    } else {
        QList<QVariant> values;
        const bool ok = statements::forEachFilteredTable(
            *cli.app.catalogue, *filter, *clause, selected,
            [&](const TableRecord& q) {
                for (const TableColumn c : selected)
                    values.append(q.value(c));
                ++count;
                return true;
            },
            &error);
        if (!ok) {
            cli.err << "ludora list: " << error.number << ": " << error.description << Qt::endl;
            return CliFailed;
        }
        cli.out << rowsToText(RowSet(names, std::move(values)), names);
    }
    cli.out.flush();
    cli.err << count << " Tables in list." << Qt::endl;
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
