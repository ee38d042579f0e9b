#pragma once

#include "pictures/picturemessage.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace ludora {

class cDIBSection;

// JPEG coding of a cDIBSection with libjpeg-turbo. Reduced sizes (scale 2, 4,
// 8) come from the codec while it decodes, straight into the picture's memory;
// sizes are rounded up. Errors go to messages as the codec message box.
namespace IJL {

// The box title of codec messages.
QString codecTitle(); // "libjpeg-turbo"

// Reads the whole file and decodes it. A file that cannot be read, or is
// empty, is reported and gives false.
bool ReadJPEGFile(cDIBSection& dib, const QString& path, int scale, const PictureMessageSink& messages = {});
// Decodes JPEG bytes into dib, at 1/scale (1, 2, 4 or 8; other values read full size).
bool ReadJPEGBuffer(cDIBSection& dib, const std::uint8_t* data, std::size_t size, int scale,
                    const PictureMessageSink& messages = {});
// Encodes the picture at quality 75 and writes it through a temporary file
// renamed into place, so a failed save leaves an existing file whole.
bool WriteJPEGFile(const cDIBSection& dib, const QString& path, const PictureMessageSink& messages = {});
// The same encoding in memory (what WriteJPEGFile writes); false with the codec message.
bool EncodeJPEG(const cDIBSection& dib, QByteArray* jpeg, const PictureMessageSink& messages = {});

// "IJL ERROR: [code] - codec text - context", exclamation icon, codec title.
// codecText is the codec's own description of the failure.
void ReportCodecError(const QString& context, int code, const QString& codecText, const PictureMessageSink& messages);

// A JPEG dimension at 1/scale, rounded up as the codec decodes it.
int scaledSize(int dimension, int scale);

} // namespace IJL
} // namespace ludora
