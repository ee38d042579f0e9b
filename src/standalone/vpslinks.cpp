#include "standalone/vpslinks.h"

#include "vps/vpsdatabase.h"

namespace ludora {

namespace {

QString liveUrl(const QList<VpsUrl>& urls)
{
    for (const VpsUrl& u : urls)
        if (!u.broken && !u.url.isEmpty())
            return u.url;
    return urls.isEmpty() ? QString() : urls.first().url;
}

} // namespace

VpsLinks vpsLinksFor(const VpsDatabase& vps, const QString& gameId, const QStringList& romNames)
{
    VpsLinks links;
    const VpsGame* game = gameId.isEmpty() ? nullptr : vps.game(gameId);
    if (!game)
        return links;
    QStringList named, others;
    for (const VpsExtraFile& rom : game->romFiles) {
        const QString url = liveUrl(rom.urls);
        if (url.isEmpty())
            continue;
        const QString line = (rom.version.isEmpty() ? QStringLiteral("ROM") : rom.version) + QStringLiteral(": ") + url;
        (romNames.contains(rom.version, Qt::CaseInsensitive) ? named : others).append(line);
    }
    links.roms = named + others;
    for (const VpsExtraFile& b2s : game->b2sFiles)
        if (const QString url = liveUrl(b2s.urls); !url.isEmpty())
            links.backglasses.append(url);
    return links;
}

} // namespace ludora
