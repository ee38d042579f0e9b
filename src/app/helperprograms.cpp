#include "app/helperprograms.h"

#include "app/entry.h"
#include "core/cli.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ludora {

QString helperProgramPath(const char* name)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (self.isEmpty())
        return {};
    const QDir here = QFileInfo(self).absoluteDir();
    const QString file = QString::fromLatin1(name);
    for (const QString& candidate :
         {here.filePath(QStringLiteral(LUDORA_HELPER_DIR_FROM_BIN "/") + file), here.filePath(file)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

int execHelperProgram(const char* name, const QString& what, char** argv)
{
    const QByteArray program = QFile::encodeName(helperProgramPath(name));
    if (program.isEmpty()) {
        QTextStream(stderr) << "ludora: " << what << " (" << name << ") is not installed beside ludora." << Qt::endl;
        return CliFailed;
    }
    setenv(ProgramDirVariable, QFile::encodeName(programDir(argv[0])).constData(), 1);
    execv(program.constData(), argv);
    const int error = errno;
    QTextStream(stderr) << "ludora: could not start " << QFile::decodeName(program) << ": "
                        << QString::fromLocal8Bit(std::strerror(error)) << Qt::endl;
    return CliFailed;
}

} // namespace ludora
