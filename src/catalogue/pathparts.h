#pragma once

#include <QString>

namespace ludora {

// The one place that splits stored paths into folder and name. A path holding "/"
// is a Linux path and splits only at "/" (a Linux name may hold a backslash:
// "AC\DC (Premier 2012).vpx"); a path written on Windows (a drive letter, or "\"
// and no "/") splits at "\" (and, after a drive letter, at "/" too, as Windows
// does). A bare name splits nowhere and is a Linux name.
bool isWindowsPath(const QString& path);
// Position of the last separator by the rule above; -1 when there is none.
qsizetype lastPathSeparator(const QString& path);
bool isPathSeparator(const QString& path, QChar c);

// The text after the last separator: the whole path when it holds none, empty
// when it ends with one. Empty for a blank path.
QString pathNamePart(const QString& path);
// The path without its name part, so it keeps its final separator; empty when the
// path holds no separator or is blank.
QString pathFolderPart(const QString& path);

} // namespace ludora
