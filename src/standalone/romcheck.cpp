#include "standalone/romcheck.h"

#include <QFile>
#include <QFileInfo>
#include <vector>
#include <zip.h>

namespace ludora {

ZipVerdict checkZip(const QString& path)
{
    ZipVerdict v;
    if (!QFileInfo(path).isFile()) {
        v.problem = QStringLiteral("not a regular file");
        return v;
    }
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        v.problem = QStringLiteral("does not open as a zip: %1").arg(QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return v;
    }
    const zip_int64_t members = zip_get_num_entries(zip, 0);
    if (members < 0 || members > kMaxZipMembers) {
        zip_discard(zip);
        v.problem = QStringLiteral("holds more than %1 members").arg(kMaxZipMembers);
        return v;
    }
    qint64 total = 0;
    std::vector<char> buffer(1 << 16);
    for (zip_int64_t i = 0; i < members && v.problem.isEmpty(); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0) {
            v.problem = QStringLiteral("member %1 cannot be read").arg(i);
            break;
        }
        const QString name = (st.valid & ZIP_STAT_NAME) ? QString::fromUtf8(st.name) : QString::number(i);
        if ((st.valid & ZIP_STAT_SIZE) && qint64(st.size) > kMaxZipBytes - total) {
            v.problem = QStringLiteral("holds more than %1 MB of data").arg(kMaxZipBytes >> 20);
            break;
        }
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file) {
            v.problem = QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(zip_strerror(zip)));
            break;
        }
        // Read to its end: libzip compares the member's CRC then, and a
        // mismatch is a read error.
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
            if (n < 0) {
                v.problem = QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(zip_file_strerror(file)));
                break;
            }
            if (n == 0)
                break;
            total += n;
            if (total > kMaxZipBytes) {
                v.problem = QStringLiteral("holds more than %1 MB of data").arg(kMaxZipBytes >> 20);
                break;
            }
        }
        zip_fclose(file);
    }
    zip_discard(zip);
    v.sound = v.problem.isEmpty();
    return v;
}

RomCheck findRoms(const QStringList& names, const QStringList& pinmameFolders,
                  const std::function<ZipVerdict(const QString& zip)>& verify)
{
    RomCheck r;
    r.needed = true;
    r.names = names;
    r.state = RomState::Missing;
    for (const QString& name : names) {
        // A name is a file name, never a path.
        if (name.contains(u'/') || name.contains(u'\0') || name == QLatin1String("..") || name.startsWith(u'.'))
            continue;
        // PinMAME loads the first <name>.zip on its path, sound or not.
        for (const QString& folder : pinmameFolders) {
            const QString zip = folder + QStringLiteral("/roms/") + name + QStringLiteral(".zip");
            if (!QFileInfo::exists(zip))
                continue;
            const ZipVerdict v = verify(zip);
            if (v.sound) {
                r.state = RomState::Found;
                r.path = zip;
                r.folder = folder;
                r.problem.clear();
                return r;
            }
            if (r.state != RomState::Damaged) {
                r.state = RomState::Damaged;
                r.path = zip;
                r.folder = folder;
                r.problem = v.problem;
            }
            break;
        }
    }
    return r;
}

QString romStateName(RomState state)
{
    switch (state) {
    case RomState::Found: return QStringLiteral("found");
    case RomState::Damaged: return QStringLiteral("damaged");
    case RomState::Missing: return QStringLiteral("missing");
    case RomState::NotNeeded: return QStringLiteral("not-needed");
    case RomState::Unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

} // namespace ludora
