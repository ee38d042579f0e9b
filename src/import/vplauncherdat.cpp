#include "import/vplauncherdat.h"

#include <array>

namespace ludora {

std::optional<DatRecord> parseDatLine(QStringView line)
{
    std::array<QStringView, kDatFieldCount> fields;
    int count = 0;
    qsizetype start = 0;
    while (count < kDatFieldCount) {
        const qsizetype cut = line.indexOf(u'\\', start);
        if (cut < 0) {
            fields[size_t(count++)] = line.sliced(start);
            break;
        }
        fields[size_t(count++)] = line.sliced(start, cut - start);
        start = cut + 1;
    }
    if (count < kDatFieldCount)
        return std::nullopt;

    DatRecord r;
    r.name = fields[0].toString();
    r.version = fields[1].toString();
    r.crcField = fields[2].toString();
    r.crc = fields[2].startsWith(u'$') ? fields[2].sliced(1).toString() : r.crcField;
    r.author = fields[3].toString();
    r.year = fields[4].toString();
    r.marker = fields[6].toString();
    r.company = fields[5] == u"-" ? r.marker : fields[5].toString();
    r.pinMame = fields[6] == u"VPinMame";
    return r;
}

} // namespace ludora
