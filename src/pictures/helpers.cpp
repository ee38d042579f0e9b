#include "pictures/helpers.h"

namespace ludora::Helpers {

QString CStringToText(const char* text)
{
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace ludora::Helpers
