#pragma once

#include <QString>

namespace ludora::Helpers {

// A zero-terminated 8-bit C string as text; empty text for a null pointer.
QString CStringToText(const char* text);

} // namespace ludora::Helpers
