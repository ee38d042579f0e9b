#pragma once

#include <QString>

class QFile;

namespace ludora {

// Opens path for reading only when it is a regular file, deciding on the file
// actually opened (opened without waiting, then looked at): a FIFO or device put
// in its place after a look at the name never blocks the reader. On failure file
// stays closed and error (when given) says why in words for the user.
bool openRegularFile(const QString& path, QFile& file, QString* error = nullptr);

} // namespace ludora
