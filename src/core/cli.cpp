#include "core/cli.h"

#include "catalogue/catalogdates.h"
#include "catalogue/rowset.h"
#include "catalogue/yesno.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <iostream>
#include <string>

namespace ludora {

bool CliContext::confirm(const QString& question) const
{
    if (assumeYes)
        return true;
    if (!interactive) {
        err << question << " (not confirmed: add --yes to run without asking)" << Qt::endl;
        return false;
    }
    err << question << " [y/N] " << Qt::flush;
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    const QString answer = QString::fromStdString(line).trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

bool CliContext::takeFlag(const QString& name)
{
    return args.removeAll(name) > 0;
}

bool CliContext::takeOption(const QString& name, QString* value)
{
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) {
                err << "ludora: " << name << " needs a value" << Qt::endl;
                return false;
            }
            *value = args[i + 1];
            args.remove(i, 2);
            return true;
        }
        if (args[i].startsWith(name + QLatin1Char('='))) {
            *value = args[i].mid(name.size() + 1);
            args.remove(i);
            return true;
        }
    }
    return true;
}

void CliRegistry::add(CliCommand command)
{
    m_commands.append(std::move(command));
}

const CliCommand* CliRegistry::find(const QString& name) const
{
    for (const CliCommand& c : m_commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

namespace {

QJsonValue jsonValue(const QString& column, const QVariant& v)
{
    // A yes/no column is true or false, read as the filters read it (NULL is no).
    if (column.compare(QLatin1String("PinMame"), Qt::CaseInsensitive) == 0
        || column.compare(QLatin1String("Favorite"), Qt::CaseInsensitive) == 0)
        return isYes(v);
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    if (column.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
        || column.compare(QLatin1String("TimesPlayed"), Qt::CaseInsensitive) == 0)
        return v.toLongLong();
    return v.toString();
}

} // namespace

QString terminalText(const QString& text)
{
    QString safe = text;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7F && u <= 0x9F))
            c = QChar::ReplacementCharacter;
    }
    return safe;
}

QString jsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        default:
            // C1 codes too: JSON allows them raw, a terminal may act on them.
            if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString rowsToJson(const RowSet& rows)
{
    QJsonArray array;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QJsonObject o;
        for (int c = 0; c < rows.columnCount(); ++c)
            o.insert(rows.columnNames()[c], jsonValue(rows.columnNames()[c], rows.value(r, c)));
        array.append(o);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

QString rowsToText(const RowSet& rows, const QStringList& columns)
{
    QList<int> index;
    QList<int> width;
    for (const QString& c : columns) {
        index.append(rows.columnIndex(c));
        width.append(int(c.size()));
    }
    auto cell = [&](int r, int i) {
        QString t = rows.value(r, index[i]).toString();
        t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return terminalText(t.left(60));
    };
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int i = 0; i < columns.size(); ++i)
            width[i] = std::max(width[i], int(cell(r, i).size()));
    QString out;
    for (int i = 0; i < columns.size(); ++i)
        out += columns[i].leftJustified(width[i] + 2);
    out = out.trimmed() + QLatin1Char('\n');
    for (int r = 0; r < rows.rowCount(); ++r) {
        QString line;
        for (int i = 0; i < columns.size(); ++i)
            line += cell(r, i).leftJustified(width[i] + 2);
        out += line.trimmed() + QLatin1Char('\n');
    }
    return out;
}

} // namespace ludora
