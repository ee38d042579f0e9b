#include "core/modules.h"

#include "core/cli.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <dlfcn.h>

namespace ludora {

namespace {

QStringList moduleFolders()
{
    QStringList folders;
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (self.isEmpty())
        return folders;
    const QDir here = QFileInfo(self).absoluteDir();
    folders << here.path() << QDir::cleanPath(here.filePath(QStringLiteral(LUDORA_MODULE_DIR_FROM_PROGRAM)));
    // A program of the build tree in a folder of its own (a test) uses the
    // build's modules; an installed program only its own.
    if (self.startsWith(QStringLiteral(LUDORA_BUILD_DIR "/")))
        folders << QStringLiteral(LUDORA_BUILD_DIR "/src");
    folders.removeDuplicates();
    return folders;
}

} // namespace

void* loadModule(const QString& name, QString* error)
{
    static QMutex mutex;
    static QHash<QString, void*> loaded;
    const QMutexLocker lock(&mutex);
    if (void* handle = loaded.value(name))
        return handle;
    const QString file = QStringLiteral("ludora-%1.so").arg(name);
    QString why;
    for (const QString& folder : moduleFolders()) {
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo(path).isFile())
            continue;
        if (void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) {
            loaded.insert(name, handle);
            return handle;
        }
        why = QString::fromLocal8Bit(dlerror());
        break;
    }
    if (error)
        *error = why.isEmpty() ? QStringLiteral("the module %1 is not installed beside ludora").arg(file)
                               : QStringLiteral("the module %1 could not be loaded: %2").arg(file, why);
    return nullptr;
}

void* moduleFunction(const QString& name, const char* function, QString* error)
{
    void* handle = loadModule(name, error);
    if (!handle)
        return nullptr;
    void* found = dlsym(handle, function);
    if (!found && error)
        *error = QStringLiteral("the module ludora-%1.so has no %2").arg(name, QString::fromLatin1(function));
    return found;
}

std::function<int(CliContext&)> moduleCommand(const QString& module, const QString& command)
{
    return [module, command](CliContext& cli) {
        QString why;
        auto run = reinterpret_cast<ModuleCommandRun>(moduleFunction(module, ModuleCommandFunction, &why));
        if (!run) {
            cli.err << "ludora: " << command << ": " << why << Qt::endl;
            return int(CliFailed);
        }
        return run(command, cli);
    };
}

} // namespace ludora
