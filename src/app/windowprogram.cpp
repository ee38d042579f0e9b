#include "app/windowprogram.h"

#include <QDir>
#include <QFileInfo>

namespace ludora {

QString windowProgramPath()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (self.isEmpty())
        return {};
    const QDir here = QFileInfo(self).absoluteDir();
    const QString name = QString::fromLatin1(WindowProgramName);
    for (const QString& candidate :
         {here.filePath(QStringLiteral(LUDORA_WINDOW_DIR_FROM_BIN "/") + name), here.filePath(name)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

} // namespace ludora
