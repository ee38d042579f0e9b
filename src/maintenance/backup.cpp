#include "maintenance/backup.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ludora {

namespace {

void setError(DbError* error, int number, const QString& description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The engine writes the snapshot without waiting for the disk; make it durable
// before it takes the place of the last good copy.
bool syncFile(const QString& path, DbError* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, errno, systemError(errno));
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        setError(error, err, systemError(err));
    return ok;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString backupFilePath(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/pinball.BU");
}

bool backupCatalogue(CatalogueDatabase& db, const QString& destination, DbError* error)
{
    const QFileInfo target(destination);
    const QString folder = target.absolutePath();
    if (target.isDir()) {
        setError(error, EISDIR, QStringLiteral("'%1' is a folder.").arg(destination));
        return false;
    }
    // The engine refuses to write into an existing file: a fresh name every time.
    const QString temp = QDir(folder).filePath(
        target.fileName() + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp"));

    if (!db.backupTo(temp, error) || !syncFile(temp, error)) {
        QFile::remove(temp);
        return false;
    }
    // rename() replaces the old copy in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(destination).constData()) != 0) {
        const int err = errno;
        QFile::remove(temp);
        setError(error, err, systemError(err));
        return false;
    }
    syncFolder(folder);
    return true;
}

QString backupDoneMessage(const QString& dataFolder)
{
    return QStringLiteral("Database copied to:") + dataFolder + QStringLiteral("/pinball.BU") + QStringLiteral("\r\n")
           + QStringLiteral("Rename to ") + dataFolder
           + QStringLiteral("/pinball.mdb WHILE LUDORA IS NOT RUNNING to restore.");
}

} // namespace ludora
