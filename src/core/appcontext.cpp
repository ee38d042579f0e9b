#include "core/appcontext.h"

#include "core/datafolder.h"

namespace ludora {

QString AppContext::dataFile(const QString& name) const
{
    return dataFolder + QLatin1Char('/') + name;
}

QString AppContext::resource(const QString& name) const
{
    return findResource(dataFolder, name);
}

void fillFixedTables(AppContext& ctx)
{
    ctx.playColours[1] = Rgb{255, 255, 0};
    ctx.playColours[2] = Rgb{255, 0, 0};
    ctx.playColours[3] = Rgb{0, 255, 0};
    ctx.infoStreamNames = {
        QStringLiteral("TableName"),        QStringLiteral("AuthorName"),   QStringLiteral("Screenshot"),
        QStringLiteral("TableBlurb"),       QStringLiteral("TableRules"),   QStringLiteral("AuthorEmail"),
        QStringLiteral("ReleaseDate"),      QStringLiteral("TableVersion"), QStringLiteral("AuthorWebSite"),
        QStringLiteral("TableDescription"),
    };
}

QString applicationTitle()
{
    return QStringLiteral("Ludora");
}

QString mainWindowTitle()
{
    return QStringLiteral("Ludora -    v. %1.%2 - RC 1").arg(LUDORA_VERSION_MAJOR).arg(LUDORA_VERSION_MINOR);
}

} // namespace ludora
