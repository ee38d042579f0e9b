#include "standalone/scripthash.h"

#include "vptinfo/gsfapi.h"

#include <QCryptographicHash>
#include <cstring>
#include <dlfcn.h>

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

namespace {

// GLib's SHA-256 is twice as fast as Qt 6.4's, and GLib is loaded with libgsf
// whenever a table is read (vptinfo/gsfapi.h): a check hashes thousands of
// scripts. Qt's stands in when GLib cannot be loaded.
using ComputeChecksum = decltype(&::g_compute_checksum_for_data);
using FreeMemory = decltype(&::g_free);
struct GlibSha {
    ComputeChecksum compute = nullptr;
    FreeMemory free = nullptr;
};

const GlibSha& glibSha()
{
    static const GlibSha sha = [] {
        GlibSha s;
        if (void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
            s.compute = reinterpret_cast<ComputeChecksum>(dlsym(glib, "g_compute_checksum_for_data"));
            s.free = reinterpret_cast<FreeMemory>(dlsym(glib, "g_free"));
            if (!s.free)
                s.compute = nullptr;
        }
        return s;
    }();
    return sha;
}

} // namespace

QString sha256Hex(const QByteArray& bytes)
{
    const GlibSha& glib = glibSha();
    if (glib.compute) {
        gchar* hex =
            glib.compute(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.constData()), gsize(bytes.size()));
        if (hex) {
            const QString text = QString::fromLatin1(hex);
            glib.free(hex);
            return text;
        }
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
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
