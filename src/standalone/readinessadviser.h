#pragma once

#include <QString>

namespace ludora {

// After a failed start, the message says what the standalone check finds for
// the table (install the patch, where the ROM is missing) before the general
// advice: the check runs on the table's file with the patch list at listPath.
void installReadinessAdviser(const QString& listPath);

} // namespace ludora
