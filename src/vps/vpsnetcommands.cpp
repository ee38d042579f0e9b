#include "vps/vpsnetcommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "core/settingsstore.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "vps/vpsdatabase.h"
#include "vps/vpsdownload.h"
#include "vps/vpspictures.h"
#include "vps/vpsnetsettings.h"

#include <QLocale>

namespace ludora {

namespace {

// One line for the terminal: messages name files and addresses from community
// data and the catalogue, so they pass the terminal filter too.
QString oneLine(QString text)
{
    return terminalText(text.replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

// vps-update [--url URL]: fetches the VPS database when its change time moved.
int runVpsUpdate(CliContext& c)
{
    QString url;
    if (!c.takeOption(QStringLiteral("--url"), &url))
        return CliUsage;
    if (!c.args.isEmpty()) {
        c.err << "Usage: ludora vps-update [--url URL]" << Qt::endl;
        return CliUsage;
    }
    VpsDownload::Request request;
    if (!url.isEmpty())
        request.databaseUrl = QUrl(url);
    request.target = vpsDatabaseTarget(c.app);
    request.validate = vpsDatabaseCheck();

    VpsDownload download;
    qint64 lastShown = -1;
    QObject::connect(&download, &VpsDownload::stageChanged, &download,
                     [&c](const QString& text) { c.err << oneLine(text) << Qt::endl; });
    QObject::connect(&download, &VpsDownload::progress, &download, [&](qint64 received, qint64 total) {
        // A line per megabyte is enough on a terminal.
        if (received - lastShown < 1024 * 1024 && received != total)
            return;
        lastShown = received;
        const QLocale l;
        c.err << "  " << l.formattedDataSize(received, 1, QLocale::DataSizeTraditionalFormat);
        if (total > 0)
            c.err << " of " << l.formattedDataSize(total, 1, QLocale::DataSizeTraditionalFormat);
        c.err << Qt::endl;
    });
    const VpsDownload::Outcome outcome = download.run(request);
    switch (outcome) {
    case VpsDownload::Outcome::Updated: c.out << "VPS database updated: " << request.target << Qt::endl; return CliOk;
    case VpsDownload::Outcome::Unchanged:
        c.out << "VPS database up to date: " << request.target << Qt::endl;
        return CliOk;
    case VpsDownload::Outcome::Failed:
    case VpsDownload::Outcome::Cancelled: break;
    }
    c.err << "ludora: " << oneLine(download.message()) << Qt::endl;
    return CliFailed;
}

// vps-pictures: fetches the release pictures of identified rows without an ImageFile.
int runVpsPictures(CliContext& c)
{
    if (!c.args.isEmpty()) {
        c.err << "Usage: ludora vps-pictures" << Qt::endl;
        return CliUsage;
    }
    QString why;
    const std::optional<VpsDatabase> vps = VpsDatabase::load(vpsDatabaseTarget(c.app), &why);
    if (!vps) {
        c.err << "ludora: " << oneLine(why) << Qt::endl;
        return CliFailed;
    }
    DbError error;
    const QList<VpsPictureJob> jobs = vpsPictureJobs(*c.app.catalogue, vpsReleasePicture(*vps), &error);
    if (!error.description.isEmpty()) {
        c.err << "ludora: " << error.number << ": " << oneLine(error.description) << Qt::endl;
        return CliFailed;
    }
    const QString folder = vpsPicturesFolder(c.app);
    VpsPictures pictures(*c.app.catalogue);
    QObject::connect(&pictures, &VpsPictures::tableStarted, &pictures,
                     [&c](int index, int total, const QString& fileName) {
                         c.err << "[" << index + 1 << "/" << total << "] " << oneLine(fileName) << Qt::endl;
                     });
    const VpsPictures::Result result = pictures.run(jobs, folder);
    for (const QString& skipped : result.skipped)
        c.err << "  skipped " << oneLine(skipped) << Qt::endl;
    c.out << result.changed << Qt::endl;
    return CliOk;
}

} // namespace

void registerVpsNetCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("vps-update"), QStringLiteral("vps-update [--url URL]"),
                  QStringLiteral("download the VPS database when it has changed"), false, runVpsUpdate});
    registry.add({QStringLiteral("vps-pictures"), QStringLiteral("vps-pictures"),
                  QStringLiteral("fetch the VPS pictures of identified tables without one"), true, runVpsPictures});
}

} // namespace ludora
