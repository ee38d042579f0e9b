#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace ludora {

// Whether a picture's bytes decode (core/rasterimage.h), and as which format and
// size. Decoding needs Qt Gui, so it runs in the pictures module, loaded the first
// time a picture is looked at: a command that meets no picture never loads Qt Gui.
// False with format empty and size invalid when the bytes are no picture; error
// is set when the module could not be loaded.
bool decodePictureFacts(const QByteArray& bytes, QByteArray* format, QSize* size, QString* error = nullptr);

// What the pictures module exports for it.
using PictureFactsFunction = bool (*)(const QByteArray& bytes, QByteArray* format, QSize* size);
inline constexpr const char* PictureFactsFunctionName = "ludora_picture_facts";

} // namespace ludora
