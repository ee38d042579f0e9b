#pragma once

#include <QDateTime>
#include <QString>

namespace ludora {

struct DbError;

// The file-system operations the windows rely on. Paths split as
// catalogue/pathparts.h says: a path written on Windows at "\", a Linux path at "/".
namespace FileSystem {

bool FileExists(const QString& path); // a file, not a folder
bool FolderExists(const QString& path);
// The file's last-modified time; false with the error when there is no such file.
bool DateLastModified(const QString& path, QDateTime* when, DbError* error);
QString GetBaseName(const QString& path); // last element without its last extension
QString GetFileName(const QString& path); // last element, empty when none
// Writes bytes through a temporary file in the same folder, renamed into place.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, DbError* error);

} // namespace FileSystem
} // namespace ludora
