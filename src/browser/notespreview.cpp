#include "browser/notespreview.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"

namespace ludora {

QString notesPreviewCut(const QString& notes)
{
    int breaks = 0;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const QChar c = notes.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        if (++breaks == 3)
            return notes.left(i) + QStringLiteral("...");
        if (c == QLatin1Char('\r') && i + 1 < notes.size() && notes.at(i + 1) == QLatin1Char('\n'))
            ++i; // CR LF is one break
    }
    return notes;
}

QString NotesPreview(CatalogueDatabase& db, const QString& fileName)
{
    const std::optional<QVariant> notes = statements::notesByFileName(db, fileName);
    if (!notes || notes->isNull())
        return {};
    return notesPreviewCut(notes->toString());
}

} // namespace ludora
