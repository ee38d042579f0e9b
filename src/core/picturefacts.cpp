#include "core/picturefacts.h"

#include "core/modules.h"

namespace ludora {

bool decodePictureFacts(const QByteArray& bytes, QByteArray* format, QSize* size, QString* error)
{
    if (format)
        format->clear();
    if (size)
        *size = QSize();
    if (bytes.isEmpty())
        return false;
    const auto facts = reinterpret_cast<PictureFactsFunction>(
        moduleFunction(QStringLiteral("pictures"), PictureFactsFunctionName, error));
    return facts && facts(bytes, format, size);
}

} // namespace ludora
