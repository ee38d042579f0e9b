#include "standalone/scripthash.h"

#include <glib.h>

#include <cstring>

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

// GLib's SHA-256 is twice as fast as Qt 6.4's, and GLib comes with libgsf,
// which reads the tables: a check hashes thousands of scripts.

QString sha256Hex(const QByteArray& bytes)
{
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.constData()),
                                             gsize(bytes.size()));
    const QString text = QString::fromLatin1(hex);
    g_free(hex);
    return text;
}

namespace {

// Every CR is followed by LF and every LF follows a CR (memchr does the walking).
bool allLineEndsCrlf(const QByteArray& script)
{
    const char* p = script.constData();
    const char* end = p + script.size();
    for (const char* at = p; (at = static_cast<const char*>(std::memchr(at, '\r', size_t(end - at)))); ++at)
        if (at + 1 >= end || at[1] != '\n')
            return false;
    for (const char* at = p; (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at)
        if (at == p || at[-1] != '\r')
            return false;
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
