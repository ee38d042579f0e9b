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
    return path.mid(lastPathSeparator(path) + 1);
}

QString GetBaseName(const QString& path)
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetParentFolderName(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && isPathSeparator(trimmed, trimmed.back()))
        trimmed.chop(1);
    const qsizetype sep = lastPathSeparator(trimmed);
    if (sep < 0)
        return {};
    if (sep == 0)
        return trimmed.left(1);
    return trimmed.left(sep);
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

bool CopyFile(const QString& source, const QString& destination, DbError* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, static_cast<int>(in.error()), in.errorString());
        return false;
    }
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, static_cast<int>(out.error()), out.errorString());
        return false;
    }
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            setError(error, static_cast<int>(in.error()), in.errorString());
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            setError(error, static_cast<int>(out.error()), out.errorString());
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        setError(error, static_cast<int>(out.error()), out.errorString());
        return false;
    }
    return true;
}

} // namespace ludora::FileSystem
