#pragma once

#include <QString>

namespace ludora {

// Quoting for text spliced between single quotes. The catalogue binds every value
// as a parameter; these stay for the places that still build literal SQL text
// (and for scripts that do).
QString DoubleQuote(const QString& text); // ' -> ''
QString ChrQuote(const QString& text); // ' -> ' & chr(39) & ', then | -> ' & chr(124) & '

} // namespace ludora
