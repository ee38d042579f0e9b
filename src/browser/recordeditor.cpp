#include "browser/recordeditor.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/filesystem.h"
#include "catalogue/statements.h"
#include "catalogue/yesno.h"

namespace ludora {

namespace {

// A text the catalogue stores as empty text, never as null.
QVariant storedText(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

const std::array<RecordField, kRecordFieldCount>& recordFields()
{
    using C = TableColumn;
    using K = RecordField::Kind;
    static const std::array<RecordField, kRecordFieldCount> fields = {{
        {0, C::ID, "", K::Key},
        {1, C::Year, "Year", K::Text},
        {2, C::DisplayName, "Name", K::Text},
        {3, C::FileName, "File Name", K::TableFile},
        {4, C::Author, "Author", K::Text},
        {5, C::Version, "Ver.", K::Text},
        {6, C::Company, "Company", K::Text},
        {7, C::ImageFile, "Image File", K::ChosenFile},
        {8, C::FlyerFile, "Flyer File", K::ChosenFile},
        {9, C::Notes, "Notes:", K::Notes},
        {11, C::FileDate, "File Date", K::FileDate},
        {10, C::RulesFile, "Rules File", K::ChosenFile},
        {12, C::RulesText, "", K::RulesText},
    }};
    return fields;
}

const RecordField& recordField(int index)
{
    for (const RecordField& f : recordFields())
        if (f.index == index)
            return f;
    return recordFields().front();
}

bool RecordEditor::load(const QString& fileName, DbError* error)
{
    m_record = TableRecord();
    m_texts = RecordTexts();
    const auto rows = statements::tableByFileName(m_db, fileName, error);
    if (!rows)
        return false;
    if (rows->isEmpty()) {
        if (error)
            *error = DbError{3021, QStringLiteral("No table in the catalogue has the file name \"%1\".").arg(fileName)};
        return false;
    }
    m_record = rows->first();
    for (const RecordField& f : recordFields()) {
        const QVariant& value = m_record.value(f.column);
        if (value.isNull())
            continue; // a null column leaves its box empty
        QString text = value.toString();
        if (f.kind == RecordField::Kind::FileDate) {
            const QString general = generalDateText(value);
            if (!general.isEmpty())
                text = general;
        }
        m_texts[size_t(f.index)] = text;
    }
    return true;
}

bool RecordEditor::pinMame() const
{
    return isYes(m_record.value(TableColumn::PinMame));
}

bool RecordEditor::favorite() const
{
    return isYes(m_record.value(TableColumn::Favorite));
}

std::optional<qint64> RecordEditor::keyOf(const QString& text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

int RecordEditor::invalidFileField(const RecordTexts& texts)
{
    for (const RecordField& f : recordFields()) {
        if (f.kind != RecordField::Kind::ChosenFile)
            continue;
        const QString& path = texts[size_t(f.index)];
        if (!path.trimmed().isEmpty() && !FileSystem::FileExists(path))
            return f.index;
    }
    return -1;
}

QString RecordEditor::invalidFileMessage()
{
    return QStringLiteral("Please select a valid file name or leave blank");
}

bool RecordEditor::save(qint64 id, const RecordTexts& texts, bool pinMame, bool favorite, DbError* error)
{
    QList<ColumnValue> columns;
    for (const RecordField& f : recordFields())
        if (f.savedWithRecord())
            columns.append({f.column, storedText(texts[size_t(f.index)])});
    columns.append({TableColumn::PinMame, pinMame ? 1 : 0});
    columns.append({TableColumn::Favorite, favorite ? 1 : 0});
    return statements::updateTable(m_db, id, columns, error);
}

bool RecordEditor::saveRules(qint64 id, const QString& rulesText, DbError* error)
{
    return statements::saveRulesText(m_db, id, storedText(rulesText), error);
}

bool RecordEditor::remove(qint64 id, DbError* error, int* deleted)
{
    return statements::deleteTable(m_db, id, error, deleted);
}

bool RecordEditor::setFavorite(const QString& displayName, bool makeFavorite, DbError* error)
{
    return statements::setFavoriteByDisplayName(m_db, displayName, makeFavorite, error);
}

} // namespace ludora
