#include "vps/vpspictures.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "catalogue/filesystem.h"
#include "vps/vpsdownload.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ludora {

QList<VpsPictureJob> vpsPictureJobs(
    CatalogueDatabase& db, const std::function<QString(const QString& gameId, const QString& tableFileId)>& imageUrlOf,
    DbError* error)
{
    QList<VpsPictureJob> jobs;
    statements::forEachTableWantingPicture(
        db,
        [&](const TableRecord& q) {
            const QString url = imageUrlOf(q.text(TableColumn::VPSGameID), q.text(TableColumn::VPSTableID)).trimmed();
            if (!url.isEmpty())
                jobs.append({q.id(), q.text(TableColumn::FileName), QUrl(url)});
            return true;
        },
        error);
    return jobs;
}

QString rasterPictureExtension(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    static const QList<QPair<QByteArray, QString>> raster = {
        {"png", QStringLiteral("png")}, {"jpeg", QStringLiteral("jpg")}, {"jpg", QStringLiteral("jpg")},
        {"gif", QStringLiteral("gif")}, {"bmp", QStringLiteral("bmp")},  {"webp", QStringLiteral("webp")},
    };
    for (const auto& [name, extension] : raster) {
        if (format != name)
            continue;
        // A header alone is not a picture: it must decode.
        QImage image;
        return image.loadFromData(bytes, format.constData()) ? extension : QString();
    }
    return {};
}

namespace {

// The name of the n-th try: "<base>.<ext>", "<base> (2).<ext>", ...
QString pictureName(const QDir& dir, const QString& base, const QString& extension, int n)
{
    return n == 1 ? dir.filePath(base + QLatin1Char('.') + extension)
                  : dir.filePath(QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(extension));
}

constexpr int kMaxNameTries = 10000;

} // namespace

QString createPictureFile(const QString& folder, const QString& tableFile, const QString& extension,
                          const QByteArray& bytes, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    QString base = FileSystem::GetBaseName(tableFile).trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("table");
    const QDir dir(folder);

    // The whole picture is written under a name of its own first, so that a
    // name that appears in the folder always holds a whole picture.
    QTemporaryFile temp(dir.filePath(QStringLiteral(".ludora-picture-XXXXXX.part")));
    errno = 0;
    if (!temp.open()) {
        const QString why = writeFailureText(&temp, errno); // before anything else sets errno
        return fail(
            QStringLiteral("nothing can be written in the folder %1: %2").arg(QDir::toNativeSeparators(folder), why));
    }
    errno = 0;
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0) {
        const QString why = writeFailureText(&temp, errno);
        return fail(
            QStringLiteral("the picture could not be written in %1: %2").arg(QDir::toNativeSeparators(folder), why));
    }
    const QByteArray tempName = QFile::encodeName(temp.fileName());

    for (int n = 1; n <= kMaxNameTries; ++n) {
        const QString name = pictureName(dir, base, extension, n);
        const QByteArray encoded = QFile::encodeName(name);
        if (::link(tempName.constData(), encoded.constData()) == 0)
            return name; // the temporary's own name goes when temp does
        if (errno == EEXIST)
            continue;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != EXDEV)
            return fail(
                QStringLiteral("%1 could not be made: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        // A file system without hard links (FAT): the whole picture is renamed
        // to the name unless it exists (a dangling link too), so the name never
        // holds half a picture.
        if (::renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, encoded.constData(), RENAME_NOREPLACE) == 0) {
            temp.setAutoRemove(false); // it is the picture now
            return name;
        }
        if (errno == EEXIST)
            continue;
        // Without that kind of rename either, the name is taken with O_EXCL.
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(
                QStringLiteral("%1 could not be made: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        }
        QFile out;
        errno = 0;
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) || out.write(bytes) != bytes.size()
            || !out.flush() || ::fsync(fd) != 0) {
            const QString why = writeFailureText(&out, errno);
            out.close();
            ::unlink(encoded.constData()); // made by this call, so this call removes it
            return fail(QStringLiteral("%1 could not be written: %2").arg(name, why));
        }
        return name;
    }
    return fail(QStringLiteral("the folder %1 has no free name for %2 left").arg(folder, base));
}

VpsPictures::VpsPictures(CatalogueDatabase& db, QObject* parent)
    : QObject(parent), m_db(db), m_network(std::make_unique<QNetworkAccessManager>())
{
    m_fetch = new BoundedFetch(*m_network, this);
    connect(m_fetch, &BoundedFetch::finished, this, &VpsPictures::onFetched);
}

void VpsPictures::setTransferFloor(const TransferFloor& floor)
{
    m_fetch->setTransferFloor(floor);
}

VpsPictures::~VpsPictures()
{
    delete m_fetch; // before the network manager it uses
    m_fetch = nullptr;
}

void VpsPictures::start(const QList<VpsPictureJob>& jobs, const QString& folder)
{
    if (m_running)
        return;
    m_jobs = jobs;
    m_folder = folder;
    m_index = -1;
    m_result = {};
    m_cancelRequested = false;
    m_running = true;
    if (!jobs.isEmpty() && !QDir().mkpath(folder)) {
        for (const VpsPictureJob& job : jobs)
            m_result.skipped.append(job.fileName + QStringLiteral(": the folder %1 could not be made").arg(folder));
        m_index = int(jobs.size());
    }
    next();
}

void VpsPictures::cancel()
{
    if (!m_running)
        return;
    m_cancelRequested = true;
    m_fetch->cancel();
}

void VpsPictures::next()
{
    // Addresses that are refused outright are skipped here in a loop, so that a
    // long run of them does not nest one call per table.
    for (++m_index; !m_cancelRequested && m_index < m_jobs.size(); ++m_index) {
        const VpsPictureJob& job = m_jobs.at(m_index);
        Q_EMIT tableStarted(m_index, int(m_jobs.size()), job.fileName);
        if (m_cancelRequested) // cancelled from the signal
            break;
        if (!isAllowedVpsAddress(job.imageUrl)) {
            skip(QStringLiteral("the address %1 is refused: only https, or http on this computer")
                     .arg(job.imageUrl.toDisplayString()));
            continue;
        }
        m_fetch->start(job.imageUrl, m_maxBytes);
        return;
    }
    m_result.cancelled = m_cancelRequested;
    m_running = false;
    Q_EMIT finished();
}

void VpsPictures::skip(const QString& reason)
{
    m_result.skipped.append(m_jobs.at(m_index).fileName + QStringLiteral(": ") + reason);
}

void VpsPictures::onFetched()
{
    if (!m_running || m_index < 0 || m_index >= m_jobs.size())
        return;
    if (m_fetch->wasCancelled()) {
        m_cancelRequested = true;
        return next();
    }
    const VpsPictureJob& job = m_jobs.at(m_index);
    if (!m_fetch->succeeded()) {
        skip(m_fetch->errorText());
        return next();
    }
    const QByteArray bytes = m_fetch->data();
    const QString extension = rasterPictureExtension(bytes);
    if (extension.isEmpty()) {
        skip(QStringLiteral("%1 is not a picture Ludora shows").arg(job.imageUrl.toDisplayString()));
        return next();
    }
    QString why;
    const QString path = createPictureFile(m_folder, job.fileName, extension, bytes, &why);
    if (path.isEmpty()) {
        skip(why);
        return next();
    }
    // Only a row that still has no picture gets this one (the user, or another
    // run, may have given it one meanwhile). The file is this run's own, made
    // just now under a name nobody else could take, so removing it takes
    // nothing from another row.
    DbError error;
    int affected = 0;
    if (!statements::setPictureIfNone(m_db, job.id, path, &error, &affected) || affected != 1) {
        QFile::remove(path);
        skip(affected == 0 && error.description.isEmpty() ? QStringLiteral("the row has a picture already")
                                                          : error.description);
        return next();
    }
    ++m_result.changed;
    next();
}

VpsPictures::Result VpsPictures::run(const QList<VpsPictureJob>& jobs, const QString& folder)
{
    QEventLoop loop;
    connect(this, &VpsPictures::finished, &loop, &QEventLoop::quit);
    start(jobs, folder);
    if (m_running)
        loop.exec();
    return m_result;
}

} // namespace ludora
