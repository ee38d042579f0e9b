// The pictures module: decodes pictures with Qt Gui for the commands, which
// start without it (see core/picturefacts.h).

#include "core/picturefacts.h"
#include "core/rasterimage.h"

extern "C" Q_DECL_EXPORT bool ludora_picture_facts(const QByteArray& bytes, QByteArray* format, QSize* size)
{
    const QImage image = ludora::readRasterImage(bytes, format);
    if (image.isNull())
        return false;
    if (size)
        *size = image.size();
    return true;
}

// The module's function has the type the loader expects.
static_assert(std::is_same_v<decltype(&ludora_picture_facts), ludora::PictureFactsFunction>);
