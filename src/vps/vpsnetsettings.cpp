#include "vps/vpsnetsettings.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "vps/vpsdownload.h"

namespace ludora {

QString vpsDatabaseTarget(const AppContext& ctx)
{
    const QString setting = ctx.settings ? ctx.settings->read(QStringLiteral("VPSDB")).trimmed() : QString();
    return setting.isEmpty() ? ctx.dataFile(QStringLiteral("vpsdb.json")) : setting;
}

QString vpsPicturesFolder(const AppContext& ctx)
{
    QString folder = ctx.lastPictureFolder;
    if (folder.isEmpty() && ctx.settings)
        folder = ctx.settings->read(QStringLiteral("LASTPICDIR"));
    folder = folder.trimmed();
    return folder.isEmpty() ? ctx.dataFile(QStringLiteral("pictures")) : folder;
}

std::function<bool(const QString& path, QString* error)> vpsDatabaseCheck()
{
    return &VpsDownload::isJsonArrayFile;
}

} // namespace ludora
