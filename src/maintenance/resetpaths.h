#pragma once

#include "catalogue/pathparts.h"
#include "catalogue/tablerecord.h"

#include <QString>
#include <optional>

namespace ludora {

class CatalogueDatabase;
struct DbError;

// The path columns Reset Paths can move, named by the tags of the window's options.
enum class PathType { Table, Picture, Flyer, Rules };

// "Table", "Picture", "Flyer", "Rules" (exactly); anything else: none.
std::optional<PathType> pathTypeFromTag(const QString& tag);
QString pathTypeTag(PathType type);
// FileName, ImageFile, FlyerFile, RulesFile.
TableColumn pathTypeColumn(PathType type);

// Stored paths are split by catalogue/pathparts.h (pathNamePart, pathFolderPart).

// How this platform's file system compares names: exactly on Linux.
Qt::CaseSensitivity platformPathCaseSensitivity();

struct ResetPathsResult {
    bool catalogueEmpty = false; // no row at all: the window says nothing
    int changed = 0;
};

// Moves every path of the chosen column that lies directly in the folder existing
// into the folder newFolder, keeping its file name; paths in subfolders and null
// values stay. The folders may be given with or without their final separator.
// A new folder written the Linux way is joined to the name with "/", one written
// the Windows way (C:\..., \\server\...) with "\"; a relative Linux folder is
// made absolute against the current folder first. One transaction: on a failure
// no path changes. Empty result with the error on a failure.
std::optional<ResetPathsResult> ResetPaths(CatalogueDatabase& db, PathType type, const QString& existing,
                                           const QString& newFolder, DbError* error,
                                           Qt::CaseSensitivity cs = platformPathCaseSensitivity());

} // namespace ludora
