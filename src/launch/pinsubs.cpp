#include "launch/pinsubs.h"

#include "core/appcontext.h"
#include "catalogue/statements.h"
#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "catalogue/pathparts.h"

namespace ludora {

QString tableBaseName(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    return pathNamePart(fileName.left(std::max<qsizetype>(fileName.size() - 4, 0)));
}

QString tableFolder(const QString& fileName)
{
    return fileName.isEmpty() ? QString() : pathFolderPart(fileName);
}

QString busyWindowTitle(const QString& baseName)
{
    return QStringLiteral("Visual Pinball - [") + baseName + QStringLiteral("*]");
}

QString tableWindowTitle(const QString& baseName)
{
    return QStringLiteral("Visual Pinball - [") + baseName + QStringLiteral("]");
}

bool CountPlay(AppContext& ctx, qint64 recordId, DbError* error)
{
    if (!ctx.catalogue) {
        if (error)
            *error = DbError{1, QStringLiteral("The catalogue is not open")};
        return false;
    }
    // An unknown count stays unknown.
    return statements::countPlay(*ctx.catalogue, recordId, toCatalogueDate(ctx.now()), error);
}

} // namespace ludora
