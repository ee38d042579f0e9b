#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ludora {

struct DbError;

// Windows-1252, the code page of table files and text files from the Windows world.
QString decodeWindows1252(QByteArrayView bytes);
// One byte per character; characters the code page lacks become '?'.
QByteArray encodeWindows1252(QStringView text);

// Text files from either world: UTF-8 when the bytes are valid UTF-8 (a byte-order
// mark dropped), Windows-1252 otherwise.
QString decodeTextFileBytes(const QByteArray& bytes);

// Splits at CR LF or LF (a lone CR stays in the line, as a line reader would keep it).
// A final line break does not start another line.
QStringList splitTextLines(const QString& text);

// Reads a whole text file as lines. False with the error when it cannot be opened.
bool readTextFileLines(const QString& path, QStringList* lines, DbError* error);

} // namespace ludora
