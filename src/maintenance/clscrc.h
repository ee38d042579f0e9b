#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>

namespace ludora {

// The two checksums clsCRC computes.
enum class CrcAlgorithm : int { CRC16 = 0, CRC32 = 1 };

// What CalculateFile gives: a checksum, no value for an empty file, or the text
// "00000000" for a file that could not be read. A missing file is a failure the
// caller handles (error 53, "File not found").
struct CrcFileResult {
    enum class Kind { Value, NoValue, ReadFailure, NotFound };
    Kind kind = Kind::NoValue;
    qint32 value = 0; // the checksum's bit pattern, when kind is Value

    static CrcFileResult ofValue(qint32 v) { return {Kind::Value, v}; }
    // The read-failure text "00000000"; empty for the other kinds.
    QString failureText() const;
};

// CRC-16 (XMODEM: polynomial 0x1021, start 0, not reflected) and CRC-32 (the zip
// and PNG checksum) of bytes, texts and files. A new object computes CRC-32.
class clsCRC {
public:
    clsCRC();

    qint32 AddBytes(QByteArrayView bytes);
    // Texts count one byte per character, in Windows-1252 (the code page of the
    // tables' home world); characters it lacks count as '?'.
    qint32 AddString(const QString& text);
    qint32 CalculateBytes(QByteArrayView bytes);
    qint32 CalculateString(const QString& text);
    // The checksum of the whole file from a fresh start, read in chunks.
    CrcFileResult CalculateFile(const QString& filename);

    // 0 when CRC-16 is selected, -1 when CRC-32 is.
    qint16 Algorithm() const { return m_algorithm; }
    // 0 selects CRC-16, any other value CRC-32; always clears both registers.
    void setAlgorithm(int algorithm);
    void setAlgorithm(CrcAlgorithm algorithm) { setAlgorithm(int(algorithm)); }

    // The finished checksum of everything added since the last Clear.
    qint32 Value() const;
    // Stores the number unchanged into the current register (CRC-32: the raw,
    // uncomplemented register, so Value reads it back complemented).
    void setValue(qint32 newValue);
    void Clear();

private:
    void buildCrc16Table();
    void addCrc16(const char* data, std::size_t size);
    void addCrc32(const char* data, std::size_t size);

    qint16 m_algorithm = 0;
    qint32 m_crc16 = 0;
    bool m_crc16Ready = false;
    std::array<quint32, 256> m_crc16Table{};
    quint32 m_crc32 = 0xFFFFFFFFu;
};

// The text the catalogue keeps in Tables.CRC: upper-case hexadecimal without
// leading zeros, "0" for an empty or unreadable file. Empty for a missing file.
QString CatalogueCrcText(const CrcFileResult& result);

} // namespace ludora
