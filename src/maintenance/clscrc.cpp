#include "maintenance/clscrc.h"

#include "catalogue/textfile.h"
#include "maintenance/crcfilereader.h"

#include <libdeflate.h>

namespace ludora {

QString CrcFileResult::failureText() const
{
    return kind == Kind::ReadFailure ? QStringLiteral("00000000") : QString();
}

clsCRC::clsCRC()
{
    setAlgorithm(CrcAlgorithm::CRC32);
}

void clsCRC::setAlgorithm(int algorithm)
{
    m_algorithm = algorithm == 0 ? 0 : -1;
    if (m_algorithm == 0 && !m_crc16Ready)
        buildCrc16Table();
    Clear();
}

void clsCRC::Clear()
{
    m_crc16 = 0;
    m_crc32 = 0xFFFFFFFFu;
}

qint32 clsCRC::Value() const
{
    if (m_algorithm == 0)
        return m_crc16 & 0xFFFF;
    return qint32(~m_crc32);
}

void clsCRC::setValue(qint32 newValue)
{
    if (m_algorithm == 0)
        m_crc16 = newValue;
    else
        m_crc32 = quint32(newValue);
}

void clsCRC::buildCrc16Table()
{
    // Built without masking, as the table always was: entries may carry bits above
    // 16; only the low 16 are ever read.
    for (quint32 i = 0; i < 256; ++i) {
        quint32 r = 0;
        quint32 c = i * 256;
        for (int bit = 0; bit < 8; ++bit) {
            r = ((r ^ c) & 0x8000u) ? (r * 2) ^ 0x1021u : r * 2;
            c *= 2;
        }
        m_crc16Table[i] = r;
    }
    m_crc16Ready = true;
}

void clsCRC::addCrc16(const char* data, std::size_t size)
{
    quint32 reg = quint32(m_crc16);
    for (std::size_t i = 0; i < size; ++i) {
        const quint32 index = (quint8(data[i]) ^ (reg >> 8)) & 0xFFu;
        reg = ((reg << 8) ^ (m_crc16Table[index] & 0xFFFFu)) & 0xFFFFu;
    }
    m_crc16 = qint32(reg & 0xFFFFu);
}

void clsCRC::addCrc32(const char* data, std::size_t size)
{
    // libdeflate works on the finished (complemented) value.
    m_crc32 = ~libdeflate_crc32(~m_crc32, data, size);
}

qint32 clsCRC::AddBytes(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return Value();
    if (m_algorithm == 0)
        addCrc16(bytes.data(), std::size_t(bytes.size()));
    else
        addCrc32(bytes.data(), std::size_t(bytes.size()));
    return Value();
}

qint32 clsCRC::AddString(const QString& text)
{
    return AddBytes(encodeWindows1252(text));
}

qint32 clsCRC::CalculateBytes(QByteArrayView bytes)
{
    Clear();
    return AddBytes(bytes);
}

qint32 clsCRC::CalculateString(const QString& text)
{
    return CalculateBytes(encodeWindows1252(text));
}

CrcFileResult clsCRC::CalculateFile(const QString& filename)
{
    Clear();
    FileReadStatus status;
    if (m_algorithm == 0) {
        status = readFileChunked(filename, [this](const char* data, std::size_t size) { addCrc16(data, size); });
    } else {
        quint32 crc = 0;
        status = crc32OfFile(filename, &crc);
        if (status == FileReadStatus::Ok)
            m_crc32 = ~crc;
    }
    switch (status) {
    case FileReadStatus::Ok: return CrcFileResult::ofValue(Value());
    case FileReadStatus::Empty: return {CrcFileResult::Kind::NoValue, 0};
    case FileReadStatus::NotFound:
    case FileReadStatus::NotRegularFile: // no table file is there
        return {CrcFileResult::Kind::NotFound, 0};
    case FileReadStatus::ReadFailed: break;
    }
    return {CrcFileResult::Kind::ReadFailure, 0};
}

QString CatalogueCrcText(const CrcFileResult& result)
{
    switch (result.kind) {
    case CrcFileResult::Kind::Value: return QString::number(quint32(result.value), 16).toUpper();
    case CrcFileResult::Kind::NoValue:
    case CrcFileResult::Kind::ReadFailure: return QStringLiteral("0");
    case CrcFileResult::Kind::NotFound: break;
    }
    return {};
}

} // namespace ludora
