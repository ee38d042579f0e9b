#pragma once

#include "catalogue/dberror.h"
#include "catalogue/tablerecord.h"

#include <QString>
#include <array>
#include <optional>

namespace ludora {

class CatalogueDatabase;

// One box of the record the Details page edits: txtDet(index) shows column,
// captioned caption.
struct RecordField {
    enum class Kind {
        Key, // the record key: never shown, never typed into
        Text, // typed, saved as typed
        Notes, // several lines, saved as typed
        TableFile, // shown read-only (the table file itself), saved as it stands
        ChosenFile, // a picture or rules file: blank, or a file that exists
        FileDate, // shown read-only in the locale's words, never saved
        RulesText, // the Rules (Text) page: saved by its own Save
    };
    int index;
    TableColumn column;
    const char* caption;
    Kind kind;

    // Written by the Details page's Save.
    bool savedWithRecord() const { return kind != Kind::Key && kind != Kind::FileDate && kind != Kind::RulesText; }
    // Shown read-only, with the whole path in a tool-tip where it is one.
    bool readOnly() const { return kind == Kind::Key || kind == Kind::TableFile || kind == Kind::FileDate; }
    bool isPath() const { return kind == Kind::TableFile || kind == Kind::ChosenFile; }
};

inline constexpr int kRecordFieldCount = 13;
// The boxes' texts, by txtDet index.
using RecordTexts = std::array<QString, kRecordFieldCount>;

// Every field, in the order the page is filled (the File Date before the Rules File).
const std::array<RecordField, kRecordFieldCount>& recordFields();
// The field of txtDet(index), 0..12.
const RecordField& recordField(int index);

// The record editing of the Details page, without its widgets: it loads a row
// into box texts, checks and saves what the boxes hold, deletes the row and
// turns favourites on and off. The window binds txtDet(0..12) and the two
// check boxes to it.
class RecordEditor {
public:
    explicit RecordEditor(CatalogueDatabase& db) : m_db(db) { }

    // The first row with this file name; false with the error when it cannot be
    // read, 3021 when no row has the name.
    bool load(const QString& fileName, DbError* error);
    const TableRecord& record() const { return m_record; }
    // What each box shows for the loaded row (a null column: an empty box).
    const RecordTexts& texts() const { return m_texts; }
    bool pinMame() const;
    bool favorite() const;

    // The record key a box text holds; nullopt when it holds none.
    static std::optional<qint64> keyOf(const QString& text);
    // The first chosen file that is neither blank nor an existing file: its
    // index, or -1 when every one is fine.
    static int invalidFileField(const RecordTexts& texts);
    static QString invalidFileMessage();

    // Writes the saved fields and the two flags to row id (3021 when it went away).
    bool save(qint64 id, const RecordTexts& texts, bool pinMame, bool favorite, DbError* error);
    bool saveRules(qint64 id, const QString& rulesText, DbError* error);
    bool remove(qint64 id, DbError* error, int* deleted = nullptr);
    // Every row with that display name becomes a favourite (makeFavorite) or stops being one.
    bool setFavorite(const QString& displayName, bool makeFavorite, DbError* error = nullptr);

private:
    CatalogueDatabase& m_db;
    TableRecord m_record;
    RecordTexts m_texts;
};

} // namespace ludora
