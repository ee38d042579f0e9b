#pragma once

#include <QByteArray>
#include <QString>

namespace ludora {

// The script with every line end (CRLF, LF or a lone CR) written as CRLF, as the
// simulator writes a script it extracts.
QByteArray withCrlfLineEnds(const QByteArray& script);

// The SHA-256 of bytes as 64 lower-case hex digits.
QString sha256Hex(const QByteArray& bytes);

// The hashes a script is looked up by in the patch list. The list hashes the
// extracted script, whose line ends are CRLF; yet a few listed scripts keep
// lone CRs inside their lines and are hashed as they stand. So a script whose
// line ends are not all CRLF has both hashes; otherwise crlf == asStored.
struct ScriptHashes {
    QString crlf; // of withCrlfLineEnds(script)
    QString asStored; // of the bytes as the table holds them
};
ScriptHashes scriptHashes(const QByteArray& script);

} // namespace ludora
