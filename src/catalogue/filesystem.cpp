#include "catalogue/filesystem.h"

#include "catalogue/dberror.h"
#include "catalogue/pathparts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ludora::FileSystem {

namespace {

void setError(DbError* error, int number, const QString& description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
}

} // namespace

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool DateLastModified(const QString& path, QDateTime* when, DbError* error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        setError(error, 53, QStringLiteral("File not found: %1").arg(path));
        return false;
    }
    *when = info.lastModified();
    return true;
}

QString GetFileName(const QString& path)
{
    return pathNamePart(path);
}

QString GetBaseName(const QString& path)
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, DbError* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, static_cast<int>(file.error()), file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        setError(error, static_cast<int>(file.error()), file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, static_cast<int>(file.error()), file.errorString());
        return false;
    }
    return true;
}

} // namespace ludora::FileSystem
