// libFuzzer target: any bytes as a vpLauncher.dat file, every line through the
// record parser. Checks the rules that hold for every record.

#include "catalogue/textfile.h"
#include "import/vplauncherdat.h"

#include <cstdint>
#include <cstdlib>

using namespace ludora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : splitTextLines(decodeTextFileBytes(bytes))) {
        const auto r = parseDatLine(line);
        if (!r) {
            if (line.count(QLatin1Char('\\')) >= kDatFieldCount - 1)
                std::abort(); // seven fields were there
            continue;
        }
        const bool dollar = r->crcField.startsWith(QLatin1Char('$'));
        if (r->crc != (dollar ? r->crcField.mid(1) : r->crcField))
            std::abort();
        if (r->pinMame != (r->marker == QLatin1String("VPinMame")))
            std::abort();
        if (r->company == QLatin1String("-") && r->marker != QLatin1String("-"))
            std::abort(); // a dash always gives way to the marker
        // The record's fields are the line's first seven, in order.
        const QChar bs = QLatin1Char('\\');
        const QString head = r->name + bs + r->version + bs + r->crcField + bs + r->author + bs + r->year + bs;
        if (!line.startsWith(head))
            std::abort();
        const QString rest = line.mid(head.size());
        const QString asWritten = r->company + bs + r->marker;
        const QString withDash = QStringLiteral("-") + bs + r->marker;
        const bool fits =
            (rest.startsWith(asWritten) && (rest.size() == asWritten.size() || rest[asWritten.size()] == bs))
            || (r->company == r->marker && rest.startsWith(withDash)
                && (rest.size() == withDash.size() || rest[withDash.size()] == bs));
        if (!fits)
            std::abort();
    }
    return 0;
}
