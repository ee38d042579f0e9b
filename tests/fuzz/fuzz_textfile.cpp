// libFuzzer target: any bytes as a text file from either world, through the
// decoder and the line splitter the program reads every text file with.

#include "catalogue/textfile.h"
#include "fuzz/fuzzsupport.h"

#include <QStringDecoder>
#include <cstdint>

using namespace ludora;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = decodeTextFileBytes(bytes);

    // The code page gives one character per byte and takes every byte back.
    const QString cp = decodeWindows1252(bytes);
    check(cp.size() == bytes.size(), "one character per byte");
    check(encodeWindows1252(cp) == bytes, "Windows-1252 round trip");

    // Bytes that are not UTF-8 are read as the code page (the BOM then is not one).
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(body);
    if (utf8.hasError())
        check(text == decodeWindows1252(body), "non-UTF-8 read as the code page");
    else
        check(text == asUtf8, "UTF-8 read as UTF-8");

    // The lines are the text cut at LF or CR LF, nothing lost or added.
    const QStringList lines = splitTextLines(text);
    qsizetype pos = 0;
    const qsizetype n = text.size();
    for (const QString& line : lines) {
        check(!line.contains(QLatin1Char('\n')), "no line holds a line feed");
        check(QStringView(text).mid(pos, line.size()) == line, "lines are the text in order");
        pos += line.size();
        if (pos < n) {
            if (text[pos] == QLatin1Char('\r') && pos + 1 < n && text[pos + 1] == QLatin1Char('\n'))
                pos += 2;
            else {
                check(text[pos] == QLatin1Char('\n'), "a line ends at a line break");
                ++pos;
            }
        }
    }
    check(pos == n, "the lines cover the whole text");
    return 0;
}
