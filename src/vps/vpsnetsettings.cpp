#include "vps/vpsnetsettings.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "vps/vpsdatabase.h"

namespace ludora {

QString vpsDatabaseTarget(const AppContext& ctx)
{
    return ctx.settings ? vpsDatabasePath(*ctx.settings, ctx.dataFolder) : ctx.dataFile(QStringLiteral("vpsdb.json"));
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
    // The reader's own check: a file it would refuse never replaces a good copy.
    return [](const QString& path, QString* error) {
        const std::optional<QByteArray> bytes = VpsDatabase::readFile(path, error);
        return bytes && VpsDatabase::validate(*bytes, error);
    };
}

std::function<QString(const QString& gameId, const QString& tableFileId)> vpsReleasePicture(const VpsDatabase& vps)
{
    return [&vps](const QString&, const QString& tableFileId) {
        const VpsTableFile* release = vps.tableFile(tableFileId);
        return release ? release->imgUrl : QString();
    };
}

} // namespace ludora
