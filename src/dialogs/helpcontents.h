#pragma once

#include <QString>

namespace ludora {

inline const QString HelpFileName = QStringLiteral("ludora.chm");
inline const QString ManualIndexName = QStringLiteral("manual/index.html");

// The help the Contents command opens: ludora.chm in the data folder when it is
// there, else the HTML manual (the data folder's, then the installed one). Empty
// when there is neither.
QString helpContentsFile(const QString& dataFolder);

} // namespace ludora
