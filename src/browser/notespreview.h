#pragma once

#include <QString>

namespace ludora {

class CatalogueDatabase;

// The notes preview under the tree: at most the first three lines of a table's
// notes, with "..." where the rest was cut. A line ends with CR LF (notes typed
// on Windows), LF, or a lone CR; CR LF counts as one break.
QString notesPreviewCut(const QString& notes);

// The preview of the row whose FileName is fileName; empty text when there is no
// such row, its notes are null, or the catalogue cannot be read.
QString NotesPreview(CatalogueDatabase& db, const QString& fileName);

} // namespace ludora
