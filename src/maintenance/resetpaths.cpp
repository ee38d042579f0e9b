#include "maintenance/resetpaths.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/pathparts.h"

#include <QDir>

namespace ludora {

namespace {

// A folder without its one final separator, so "C:\Old" and "C:\Old\" compare alike.
QString withoutFinalSeparator(const QString& folder)
{
    return !folder.isEmpty() && isPathSeparator(folder, folder.back()) ? folder.left(folder.size() - 1) : folder;
}

QString withFinalSeparator(const QString& folder)
{
    if (!folder.isEmpty() && isPathSeparator(folder, folder.back()))
        return folder;
    return folder + (isWindowsPath(folder) ? QLatin1Char('\\') : QLatin1Char('/'));
}

} // namespace

std::optional<PathType> pathTypeFromTag(const QString& tag)
{
    for (const PathType t : {PathType::Table, PathType::Picture, PathType::Flyer, PathType::Rules})
        if (tag == pathTypeTag(t))
            return t;
    return std::nullopt;
}

QString pathTypeTag(PathType type)
{
    switch (type) {
    case PathType::Table: return QStringLiteral("Table");
    case PathType::Picture: return QStringLiteral("Picture");
    case PathType::Flyer: return QStringLiteral("Flyer");
    case PathType::Rules: return QStringLiteral("Rules");
    }
    return {};
}

TableColumn pathTypeColumn(PathType type)
{
    switch (type) {
    case PathType::Table: return TableColumn::FileName;
    case PathType::Picture: return TableColumn::ImageFile;
    case PathType::Flyer: return TableColumn::FlyerFile;
    case PathType::Rules: return TableColumn::RulesFile;
    }
    return TableColumn::FileName;
}

Qt::CaseSensitivity platformPathCaseSensitivity()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

std::optional<ResetPathsResult> ResetPaths(CatalogueDatabase& db, PathType type, const QString& existing,
                                           const QString& newFolder, DbError* error, Qt::CaseSensitivity cs)
{
    const TableColumn column = pathTypeColumn(type);
    const QString from = withoutFinalSeparator(existing);
    // A Linux folder given relative to where the command runs ("lt") is stored as
    // the folder it names now, not as a path that later resolves somewhere else.
    QString target = newFolder.trimmed();
    if (!isWindowsPath(target) && QDir::isRelativePath(target))
        target = QDir::cleanPath(QDir::current().absoluteFilePath(target));
    const QString to = withFinalSeparator(target);

    Transaction tx(db, error);
    if (!tx.ok())
        return std::nullopt;

    ResetPathsResult result;
    int rows = 0;
    QList<QPair<qint64, QString>> moves;
    const bool walked = statements::forEachPathIn(
        db, column,
        [&](const TableRecord& row) {
            ++rows;
            const QVariant value = row.value(column);
            if (value.isNull())
                return true;
            const QString path = value.toString();
            const QString folder = pathFolderPart(path);
            // A path without any folder never matches, not even an empty existing folder.
            // Paths written on Windows name folders of a file system that ignores case.
            const Qt::CaseSensitivity rowCs = isWindowsPath(folder) && isWindowsPath(from) ? Qt::CaseInsensitive : cs;
            if (!folder.isEmpty() && withoutFinalSeparator(folder).compare(from, rowCs) == 0)
                moves.append({row.id(), to + pathNamePart(path)});
            return true;
        },
        error);
    if (!walked)
        return std::nullopt;
    result.catalogueEmpty = rows == 0;

    for (const auto& [id, path] : moves) {
        if (!statements::updateTable(db, id, {{column, path}}, error))
            return std::nullopt; // rolled back
    }
    if (!tx.commit(error))
        return std::nullopt;
    result.changed = int(moves.size());
    return result;
}

} // namespace ludora
