#include "catalogue/pathparts.h"

namespace ludora {

namespace {

bool hasDriveLetter(const QString& path)
{
    return path.size() >= 2 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == QLatin1Char(':');
}

} // namespace

bool isWindowsPath(const QString& path)
{
    return hasDriveLetter(path) || (path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/')));
}

bool isPathSeparator(const QString& path, QChar c)
{
    if (c == QLatin1Char('/'))
        return true;
    return c == QLatin1Char('\\') && isWindowsPath(path);
}

qsizetype lastPathSeparator(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (!isWindowsPath(path))
        return slash;
    return std::max(slash, path.lastIndexOf(QLatin1Char('\\')));
}

QString pathNamePart(const QString& path)
{
    if (path.trimmed().isEmpty())
        return {};
    return path.mid(lastPathSeparator(path) + 1);
}

QString pathFolderPart(const QString& path)
{
    if (path.trimmed().isEmpty())
        return {};
    return path.left(lastPathSeparator(path) + 1);
}

} // namespace ludora
