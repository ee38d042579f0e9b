#pragma once

#include "scores/nvmap.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace ludora {

// Decoding values out of the bytes of a .nv file, laid on its platform's memory.
// Every read is bounded: an address outside the nvram regions or past the end of
// the file is an error, never a read.

class NvMemory {
public:
    NvMemory(const QByteArray& bytes, const NvPlatform& platform);
    // The byte at a CPU address; empty when the address is in no nvram region or
    // beyond the file.
    std::optional<quint8> byteAt(quint32 address) const;
    // The nibble setting of the region holding the address (Both when none).
    NvNibble nibbleAt(quint32 address) const;
    bool littleEndian() const { return m_platform.littleEndian; }
    qsizetype fileSize() const { return m_bytes.size(); }
    // DIP switch 1 to 48, kept in the file's last six bytes (switch 1: the lowest
    // bit of the first); empty when the file is shorter.
    std::optional<bool> dipSwitch(quint32 number) const;

private:
    const NvRegion* regionOf(quint32 address) const;
    const QByteArray& m_bytes;
    const NvPlatform& m_platform;
};

// A number (bcd or int), with the descriptor's scale and offset applied. Empty,
// with error set, when a unit cannot be read or the number does not fit 64 bits.
std::optional<quint64> decodeNumber(const NvDescriptor& d, const NvMemory& memory, QString* error);
// A text (ch): seven-bit characters or indexes into the map's char_map; nulls as
// the descriptor's null setting says. Nibble-wide memory gives one character per
// two nibbles, the high one first.
std::optional<QString> decodeText(const NvDescriptor& d, const NvMemory& memory, const std::optional<QString>& charMap,
                                  QString* error);
// Any descriptor's value as the map means it to be read: bcd and int as their
// number, ch as its text, bool "true" or "false", bits the sum of the values of
// the bits set, enum the listed text of the unit's value, raw the units in
// hexadecimal, wpc_rtc the date, dipsw the listed text of the switches' value
// (the first switch named is the most significant bit).
std::optional<QString> decodeValueText(const NvDescriptor& d, const NvMemory& memory,
                                       const std::optional<QString>& charMap, QString* error);
// A WPC real-time clock: "YYYY-MM-DD HH:MM".
std::optional<QString> decodeWpcClock(const NvDescriptor& d, const NvMemory& memory, QString* error);

} // namespace ludora
