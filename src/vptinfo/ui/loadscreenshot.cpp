#include "vptinfo/ui/loadscreenshot.h"

#include "ui/picturebox.h"
#include "vptinfo/storagetools.h"

namespace ludora {

bool LoadScreenshot(const QString& fileName, PictureBox* picture)
{
    if (!picture)
        return false;
    const QImage image = ReadScreenshot(fileName);
    if (image.isNull())
        return false;
    picture->setPicture(image);
    return true;
}

} // namespace ludora
