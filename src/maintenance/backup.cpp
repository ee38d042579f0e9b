#include "maintenance/backup.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

// The snapshot is written under a name of our own beside the destination; the
// engine keeps a journal beside it while it writes.
QString tempPathFor(const QString& folder, const QString& fileName)
{
    return QDir(folder).filePath(fileName + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128)
                                 + QStringLiteral(".tmp"));
}

QString journalOf(const QString& path)
{
    return path + QStringLiteral("-journal");
}

void removeWithJournal(const QString& temp)
{
    QFile::remove(temp);
    QFile::remove(journalOf(temp));
}

// True while another process (another copy of the program backing up at the
// same moment) holds the engine's lock on the file it is writing.
bool lockedByAnotherProcess(const QString& path)
{
    // Only a plain file of that name is a copy being written; anything else
    // (a FIFO would block the open) is nobody's backup.
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The engine's lock bytes: the pending byte, the reserved byte and the shared range.
    struct flock probe { };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000000;
    probe.l_len = 512;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// Removes what an earlier backup left behind when it was killed or the disk
// filled up: our own temporaries for this destination and their journals.
void sweepStaleTemporaries(const QString& folder, const QString& fileName)
{
    const QRegularExpression ours(QStringLiteral("^") + QRegularExpression::escape(fileName)
                                  + QStringLiteral("\\.[0-9a-fA-F]{32}\\.tmp(-journal)?$"));
    const QStringList names =
        QDir(folder).entryList({fileName + QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = QDir(folder).filePath(name);
        const QString temp = match.capturedLength(1) > 0 ? path.chopped(8) : path;
        if (QFileInfo::exists(temp) && lockedByAnotherProcess(temp))
            continue;
        QFile::remove(path);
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
    sweepStaleTemporaries(folder, target.fileName());
    // The engine refuses to write into an existing file: a fresh name every time.
    const QString temp = tempPathFor(folder, target.fileName());

    if (!db.backupTo(temp, error) || !syncFile(temp, error)) {
        removeWithJournal(temp);
        return false;
    }
    // rename() replaces the old copy in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(destination).constData()) != 0) {
        const int err = errno;
        removeWithJournal(temp);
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
