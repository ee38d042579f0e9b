#include "scores/nvfile.h"

#include "core/regularfile.h"
#include "scores/nvmaplibrary.h"

#include <QFile>
#include <QFileInfo>

namespace ludora {

QString romOfNvFile(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(".nv"), Qt::CaseInsensitive))
        name.chop(3);
    return name;
}

NvScores readNvFile(const QString& path, const QString& rom, NvMapLibrary& maps)
{
    NvScores s;
    s.rom = rom;
    s.source = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        s.error = QStringLiteral("no such file");
        return s;
    }
    if (!info.isFile()) {
        s.error = QStringLiteral("not a regular file");
        return s;
    }
    // The file first: a file that is not there says so, whatever its name.
    const auto lookup = maps.mapFor(rom);
    if (!lookup.map) {
        s.error = lookup.error;
        return s;
    }
    QFile file;
    if (!openRegularFile(path, file, &s.error))
        return s;
    const QByteArray bytes = file.read(kMaxNvFileBytes + 1);
    if (bytes.size() > kMaxNvFileBytes) {
        s.error = QStringLiteral("larger than any game's memory (%1 bytes at most)").arg(kMaxNvFileBytes);
        return s;
    }
    NvScores decoded = decodeNvScores(bytes, *lookup.map);
    decoded.rom = rom;
    decoded.source = path;
    return decoded;
}

} // namespace ludora
