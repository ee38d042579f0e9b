// libFuzzer target: any bytes as a table's file name or DisplayName, through
// the name reading the matcher applies to both sides.

#include "fuzz/fuzzsupport.h"
#include "vps/vpsnames.h"

#include <cstdint>

using namespace ludora;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const QStringList tokens = vpsWordTokens(text);
    for (const QString& t : tokens) {
        check(!t.isEmpty(), "no empty token");
        for (const QChar c : t)
            check(!c.isSpace(), "a token holds no blank");
    }
    const QString compact = vpsCompact(text);
    for (const QChar c : compact)
        check(!c.isSpace(), "the compact name holds no blank");

    const VpsParsedName parsed = vpsParseName(text);
    for (const int year : parsed.years)
        check(year >= 1930 && year <= 2029, "years are plausible");
    check(parsed.regionYears.size() >= parsed.region.size(), "the region with its years holds the region");
    for (const QString& v : parsed.versions)
        check(!v.isEmpty(), "no empty version");
    (void)vpsNormalVersion(text);

    QString ext;
    const QString base = vpsFileBaseName(text, &ext);
    check(!base.contains(QLatin1Char('/')), "a base name holds no folder");
    check(ext == ext.toLower(), "the extension is lower case");
    return 0;
}
