#include "standalone/scripthash.h"

#include <QCryptographicHash>

namespace ludora {

QByteArray withCrlfLineEnds(const QByteArray& script)
{
    QByteArray out;
    out.reserve(script.size() + script.size() / 32);
    const qsizetype n = script.size();
    const char* p = script.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '\r') {
            out.append("\r\n", 2);
            if (i + 1 < n && p[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.append("\r\n", 2);
        } else {
            out.append(c);
        }
    }
    return out;
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

namespace {

bool allLineEndsCrlf(const QByteArray& script)
{
    const qsizetype n = script.size();
    const char* p = script.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '\r') {
            if (i + 1 >= n || p[i + 1] != '\n')
                return false;
            ++i;
        } else if (p[i] == '\n') {
            return false;
        }
    }
    return true;
}

} // namespace

ScriptHashes scriptHashes(const QByteArray& script)
{
    ScriptHashes h;
    h.asStored = sha256Hex(script);
    h.crlf = allLineEndsCrlf(script) ? h.asStored : sha256Hex(withCrlfLineEnds(script));
    return h;
}

} // namespace ludora
