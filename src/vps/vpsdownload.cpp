#include "vps/vpsdownload.h"

#include "vps/vpsdatabase.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace ludora {

namespace {

constexpr qint64 kStampMaxBytes = 4096;
constexpr int kTransferTimeoutMs = 30000; // a server that stops sending
constexpr int kMaxRedirects = 5;

QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString refusedAddressText(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http"))
        return QStringLiteral("plain http is refused except on this computer: only https keeps the download from being "
                              "changed on the way");
    if (scheme == QLatin1String("file") || scheme == QLatin1String("data") || scheme == QLatin1String("ftp"))
        return QStringLiteral("a download is never sent on to a %1: address (only https, or http on this computer), so "
                              "a server cannot make Ludora read a local file or take data from elsewhere")
            .arg(scheme);
    if (!url.userInfo().isEmpty())
        return QStringLiteral("an address with a user name or password in it is refused");
    return QStringLiteral("only https, or http on this computer, is allowed");
}

} // namespace

QString writeFailureText(const QIODevice* device, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("the disk is full");
    if (error == EFBIG)
        return QStringLiteral("the file grew larger than this system lets Ludora write (the disk's or the user's "
                              "limit)");
    if (error == EACCES || error == EPERM || error == EROFS)
        return QStringLiteral("Ludora may not write there (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    const auto* file = qobject_cast<const QFileDevice*>(device);
    if (file) {
        const QStorageInfo disk(QFileInfo(file->fileName()).absolutePath());
        if (disk.isValid() && disk.bytesAvailable() < 64 * 1024)
            return QStringLiteral("the disk is full");
    }
    const QString text = device ? device->errorString() : QString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("the system gave no reason");
}

QUrl defaultVpsDatabaseUrl()
{
    return QUrl(QStringLiteral("https://virtualpinballspreadsheet.github.io/vps-db/db/vpsdb.json"));
}

QUrl vpsStampUrlFor(const QUrl& databaseUrl)
{
    // .../vps-db/db/vpsdb.json -> .../vps-db/lastUpdated.json
    return databaseUrl.resolved(QUrl(QStringLiteral("../lastUpdated.json")));
}

namespace {

bool isLoopbackHost(const QUrl& url)
{
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

bool isAllowedVpsAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url);
}

// ---------------------------------------------------------------- BoundedFetch

BoundedFetch::BoundedFetch(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), m_network(network), m_rateTimer(new QTimer(this))
{
    connect(m_rateTimer, &QTimer::timeout, this, &BoundedFetch::onRateCheck);
}

BoundedFetch::~BoundedFetch()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void BoundedFetch::start(const QUrl& url, qint64 maxBytes, QIODevice* sink)
{
    m_url = url;
    m_maxBytes = maxBytes;
    m_sink = sink;
    m_received = 0;
    m_redirects = 0;
    m_data.clear();
    m_error.clear();
    m_ok = false;
    m_cancelled = false;
    m_done = false;

    if (!isAllowedVpsAddress(url)) {
        m_done = true;
        m_error = QStringLiteral("the address %1 is refused: %2").arg(url.toDisplayString(), refusedAddressText(url));
        Q_EMIT finished();
        return;
    }
    // This computer is reached directly, never through a proxy from the environment.
    m_network.setProxy(isLoopbackHost(url) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                           : QNetworkProxy(QNetworkProxy::DefaultProxy));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects + 1); // the redirected handler stops at kMaxRedirects
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Ludora/" LUDORA_VERSION));
    m_reply = m_network.get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& next) {
        // Every hop obeys the same rule as the first address, and a chain of
        // them ends (two addresses sending to each other would not).
        if (++m_redirects > kMaxRedirects) {
            fail(QStringLiteral("the server sent the download on more than %1 times (the addresses go round in a "
                                "loop, or the site is misconfigured)")
                     .arg(kMaxRedirects));
        } else if (isAllowedVpsAddress(next)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            fail(QStringLiteral("the server sent the download on to %1, which is refused: %2")
                     .arg(next.toDisplayString(), refusedAddressText(next)));
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200 && length.isValid() && length.toLongLong() > m_maxBytes)
            fail(QStringLiteral("the file is larger than %1").arg(sizeText(m_maxBytes)));
    });
    connect(reply, &QNetworkReply::readyRead, this, &BoundedFetch::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (!m_done)
            Q_EMIT progress(received, total > 0 ? total : -1);
    });
    connect(reply, &QNetworkReply::finished, this, &BoundedFetch::onFinished);
    m_receivedAtCheck = 0;
    if (m_floor.minBytesPerSecond > 0 && m_floor.windowMs > 0)
        m_rateTimer->start(m_floor.windowMs);
}

void BoundedFetch::onRateCheck()
{
    if (m_done || !m_reply)
        return m_rateTimer->stop();
    // What came in over the last window, against what the floor asks of it.
    const qint64 got = m_received - m_receivedAtCheck;
    m_receivedAtCheck = m_received;
    if (got * 1000 >= m_floor.minBytesPerSecond * m_floor.windowMs)
        return;
    const QLocale l;
    fail(QStringLiteral("the server sent %1 in %2 seconds, slower than %3 a second, so the download was abandoned "
                        "(try again later)")
             .arg(sizeText(got), l.toString(m_floor.windowMs / 1000.0, 'g', 3), sizeText(m_floor.minBytesPerSecond)));
}

void BoundedFetch::onReadyRead()
{
    if (m_done || !m_reply)
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (m_received > m_maxBytes)
        return fail(QStringLiteral("the file is larger than %1").arg(sizeText(m_maxBytes)));
    if (m_sink) {
        errno = 0;
        if (m_sink->write(chunk) != chunk.size())
            return fail(QStringLiteral("the file could not be written: %1").arg(writeFailureText(m_sink, errno)));
    } else {
        m_data += chunk;
    }
}

void BoundedFetch::cancel()
{
    if (m_done || !m_reply)
        return;
    m_cancelled = true;
    fail(QStringLiteral("cancelled"));
}

void BoundedFetch::fail(const QString& text)
{
    if (m_done)
        return;
    m_done = true;
    m_error = text;
    m_rateTimer->stop();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    Q_EMIT finished();
}

void BoundedFetch::onFinished()
{
    if (m_done || !m_reply)
        return;
    onReadyRead(); // what is left in the buffer
    if (m_done)
        return;
    QNetworkReply* reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool compressed = !reply->rawHeader("Content-Encoding").isEmpty();
    // Qt ends a chain of redirects that goes round with no error and the status
    // 100 ("Continue"), which no server sends as an answer here.
    if (reply->error() == QNetworkReply::TooManyRedirectsError || (m_redirects > 0 && status > 0 && status < 200))
        return fail(QStringLiteral("the server sent the download on more than %1 times (the addresses go round in a "
                                   "loop, or the site is misconfigured)")
                        .arg(kMaxRedirects));
    if (status >= 300 && status < 400)
        return fail(redirectText(reply, status));
    if (status != 0 && status != 200) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        return fail(reason.isEmpty() ? QStringLiteral("the server answered with the error %1").arg(status)
                                     : QStringLiteral("the server answered %1 %2").arg(status).arg(reason));
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (compressed && reply->errorString().contains(QLatin1String("ecompress")))
            return fail(QStringLiteral("the server's compressed data could not be unpacked: it is damaged, or it "
                                       "would unpack to far more than it holds (a decompression bomb)"));
        return fail(reply->errorString());
    }
    // A connection that ends early is a cut download, however the transport saw it.
    if (length.isValid() && !compressed && length.toLongLong() != m_received)
        return fail(QStringLiteral("the connection ended after %1 of %2")
                        .arg(sizeText(m_received), sizeText(length.toLongLong())));
    m_done = true;
    m_ok = true;
    m_rateTimer->stop();
    m_reply = nullptr;
    reply->deleteLater();
    Q_EMIT finished();
}

QString BoundedFetch::redirectText(QNetworkReply* reply, int status) const
{
    // A redirect that reaches here was not followed: Qt follows none to another
    // scheme than http(s), and a refused one stops in the redirected handler.
    const QByteArray location = reply->rawHeader("Location").trimmed();
    if (location.isEmpty())
        return QStringLiteral("the server answered %1 (sent on) without saying where to").arg(status);
    const QUrl next = reply->url().resolved(QUrl::fromEncoded(location));
    if (!isAllowedVpsAddress(next))
        return QStringLiteral("the server sent the download on to %1, which is refused: %2")
            .arg(next.toDisplayString(), refusedAddressText(next));
    return QStringLiteral("the server sent the download on to %1, which could not be followed")
        .arg(next.toDisplayString());
}

// ---------------------------------------------------------------- VpsDownload

VpsDownload::VpsDownload(QObject* parent) : QObject(parent), m_network(std::make_unique<QNetworkAccessManager>())
{
    m_fetch = new BoundedFetch(*m_network, this);
    connect(m_fetch, &BoundedFetch::progress, this, &VpsDownload::progress);
}

VpsDownload::~VpsDownload()
{
    delete m_fetch; // before the network manager it uses
    m_fetch = nullptr;
}

QString VpsDownload::stampFileFor(const QString& target)
{
    return target + QStringLiteral(".lastUpdated");
}

QString VpsDownload::parseStamp(const QByteArray& bytes)
{
    // A bare number, perhaps quoted, perhaps with a fraction ("1708300000000.0").
    QByteArray text = bytes.trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.isEmpty() || text.size() > 32)
        return {};
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < 0)
        return {};
    return QString::number(qint64(value));
}

bool VpsDownload::isJsonArrayFile(const QString& path, QString* error)
{
    const std::optional<QByteArray> bytes = VpsDatabase::readFile(path, error);
    if (!bytes)
        return false;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1 at byte %2").arg(parse.errorString()).arg(parse.offset);
        return false;
    }
    if (!doc.isArray() || doc.array().isEmpty() || !doc.array().first().isObject()) {
        *error = QStringLiteral("it holds no list of games");
        return false;
    }
    return true;
}

QString VpsDownload::failureText(const QString& reason) const
{
    const QString text = QStringLiteral("The VPS database could not be updated: %1.").arg(reason);
    return QFileInfo::exists(m_request.target) ? text + QStringLiteral("\nThe previous copy is kept.") : text;
}

QString VpsDownload::cancelledText() const
{
    const QString text = QStringLiteral("The update was cancelled.");
    return QFileInfo::exists(m_request.target) ? text + QStringLiteral(" The previous copy is kept.") : text;
}

void VpsDownload::start(const Request& request)
{
    if (m_running)
        return;
    m_request = request;
    if (m_request.stampUrl.isEmpty())
        m_request.stampUrl = vpsStampUrlFor(m_request.databaseUrl);
    m_temp.reset();
    m_stamp.clear();
    m_running = true;
    for (const QUrl& url : {m_request.databaseUrl, m_request.stampUrl}) {
        if (!isAllowedVpsAddress(url))
            return finish(Outcome::Failed,
                          failureText(QStringLiteral("the address %1 is refused: %2")
                                          .arg(url.toDisplayString(), refusedAddressText(url))));
    }
    m_fetch->setTransferFloor(m_request.floor);
    Q_EMIT stageChanged(QStringLiteral("Checking for a new VPS database..."));
    disconnect(m_fetch, &BoundedFetch::finished, this, nullptr);
    connect(m_fetch, &BoundedFetch::finished, this, &VpsDownload::onStampFetched);
    m_fetch->start(m_request.stampUrl, kStampMaxBytes);
}

void VpsDownload::cancel()
{
    if (m_running)
        m_fetch->cancel();
}

void VpsDownload::onStampFetched()
{
    disconnect(m_fetch, &BoundedFetch::finished, this, nullptr);
    if (m_fetch->wasCancelled())
        return finish(Outcome::Cancelled, cancelledText());
    if (!m_fetch->succeeded())
        return finish(Outcome::Failed,
                      failureText(QStringLiteral("its change time could not be read from %1: %2")
                                      .arg(m_request.stampUrl.toDisplayString(), m_fetch->errorText())));
    m_stamp = parseStamp(m_fetch->data());
    if (m_stamp.isEmpty())
        return finish(Outcome::Failed,
                      failureText(QStringLiteral("%1 holds no change time").arg(m_request.stampUrl.toDisplayString())));

    const QString target = m_request.target;
    const auto validate = m_request.validate ? m_request.validate : &VpsDownload::isJsonArrayFile;
    QFile remembered(stampFileFor(target));
    if (QFileInfo::exists(target) && remembered.open(QIODevice::ReadOnly)
        && QString::fromLatin1(remembered.read(kStampMaxBytes).trimmed()) == m_stamp) {
        // The same change time, but a copy that no longer reads is fetched again.
        QString why;
        if (validate(target, &why))
            return finish(Outcome::Unchanged, QStringLiteral("The VPS database is up to date."));
        Q_EMIT stageChanged(QStringLiteral("The VPS database here does not read (%1); fetching it again...").arg(why));
    }

    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return finish(Outcome::Failed,
                      failureText(QStringLiteral("the folder %1 could not be made").arg(info.absolutePath())));
    // In the same folder, so that the rename is one step on one file system.
    m_temp = std::make_unique<QTemporaryFile>(info.absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    errno = 0;
    if (!m_temp->open()) {
        const QString why = writeFailureText(m_temp.get(), errno); // before anything else sets errno
        return finish(Outcome::Failed,
                      failureText(QStringLiteral("nothing can be written in the folder %1: %2")
                                      .arg(QDir::toNativeSeparators(info.absolutePath()), why)));
    }
    Q_EMIT stageChanged(QStringLiteral("Downloading the VPS database..."));
    connect(m_fetch, &BoundedFetch::finished, this, &VpsDownload::onDatabaseFetched);
    m_fetch->start(m_request.databaseUrl, m_request.maxBytes, m_temp.get());
}

void VpsDownload::onDatabaseFetched()
{
    disconnect(m_fetch, &BoundedFetch::finished, this, nullptr);
    if (m_fetch->wasCancelled())
        return finish(Outcome::Cancelled, cancelledText());
    if (!m_fetch->succeeded())
        return finish(Outcome::Failed, failureText(m_fetch->errorText()));
    errno = 0;
    if (!m_temp->flush() || ::fsync(m_temp->handle()) != 0) {
        const QString why = writeFailureText(m_temp.get(), errno);
        return finish(Outcome::Failed,
                      failureText(QStringLiteral("the download could not be written to %1: %2")
                                      .arg(QFileInfo(m_request.target).absolutePath(), why)));
    }

    Q_EMIT stageChanged(QStringLiteral("Checking the downloaded file..."));
    QString why;
    const auto validate = m_request.validate ? m_request.validate : &VpsDownload::isJsonArrayFile;
    if (!validate(m_temp->fileName(), &why))
        return finish(Outcome::Failed,
                      failureText(QStringLiteral("the downloaded file is not a VPS database (%1)").arg(why)));

    const QString target = QFileInfo(m_request.target).absoluteFilePath();
    if (::rename(QFile::encodeName(m_temp->fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return finish(Outcome::Failed,
                      failureText(QStringLiteral("%1 could not be replaced: %2")
                                      .arg(target, QString::fromLocal8Bit(std::strerror(errno)))));
    m_temp->setAutoRemove(false); // it is the database now
    m_temp.reset();

    // Remembered only once the new copy is in place: a failure above fetches again next time.
    QSaveFile stamp(stampFileFor(target));
    if (stamp.open(QIODevice::WriteOnly)) {
        stamp.write(m_stamp.toLatin1() + '\n');
        stamp.commit();
    }
    finish(Outcome::Updated, QStringLiteral("The VPS database was updated (%1).").arg(sizeText(m_fetch->received())));
}

void VpsDownload::finish(Outcome outcome, const QString& message)
{
    m_temp.reset(); // removes a partial download
    m_outcome = outcome;
    m_message = message;
    m_running = false;
    Q_EMIT finished(outcome, message);
}

VpsDownload::Outcome VpsDownload::run(const Request& request)
{
    QEventLoop loop;
    connect(this, &VpsDownload::finished, &loop, &QEventLoop::quit);
    start(request);
    if (m_running)
        loop.exec();
    return m_outcome;
}

} // namespace ludora
