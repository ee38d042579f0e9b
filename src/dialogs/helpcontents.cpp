#include "dialogs/helpcontents.h"

#include "core/datafolder.h"

#include <QFileInfo>

namespace ludora {

QString helpContentsFile(const QString& dataFolder)
{
    if (!dataFolder.isEmpty()) {
        const QString chm = dataFolder + QLatin1Char('/') + HelpFileName;
        if (QFileInfo(chm).isFile())
            return chm;
    }
    return findResource(dataFolder, ManualIndexName);
}

} // namespace ludora
