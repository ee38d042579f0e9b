#include "vps/vpsnetcommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "core/settingsstore.h"
#include "vps/vpsdownload.h"
#include "vps/vpsnetsettings.h"

#include <QLocale>

namespace ludora {

namespace {

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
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
                     [&c](const QString& text) { c.err << text << Qt::endl; });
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
    case VpsDownload::Outcome::Updated:
        c.out << "VPS database updated: " << request.target << Qt::endl;
        return CliOk;
    case VpsDownload::Outcome::Unchanged:
        c.out << "VPS database up to date: " << request.target << Qt::endl;
        return CliOk;
    case VpsDownload::Outcome::Failed:
    case VpsDownload::Outcome::Cancelled:
        break;
    }
    c.err << "ludora: " << oneLine(download.message()) << Qt::endl;
    return CliFailed;
}

} // namespace

void registerVpsNetCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("vps-update"), QStringLiteral("vps-update [--url URL]"),
                  QStringLiteral("download the VPS database when it has changed"), false, runVpsUpdate});
}

} // namespace ludora
