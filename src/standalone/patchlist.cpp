#include "standalone/patchlist.h"

#include "core/regularfile.h"
#include "core/settingsstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ludora {

namespace {

bool isSha256(const QString& s)
{
    if (s.size() != 64)
        return false;
    for (const QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

} // namespace

PatchList PatchList::load(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (error)
            *error =
                QStringLiteral("the patch list %1 is missing (Utilities > Update Patch List fetches it)").arg(path);
        return {};
    }
    if (!info.isFile() || info.size() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("the patch list %1 is no list file").arg(path);
        return {};
    }
    QFile f;
    if (!openRegularFile(path, f)) {
        if (error)
            *error = QStringLiteral("the patch list %1 cannot be read").arg(path);
        return {};
    }
    return parse(f.read(kMaxBytes), error);
}

PatchList PatchList::parse(const QByteArray& json, QString* error)
{
    PatchList list;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isArray()) {
        if (error)
            *error = QStringLiteral("the patch list is not a JSON array");
        return list;
    }
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QJsonObject patched = o.value(QLatin1String("patched")).toObject();
        PatchEntry e{o.value(QLatin1String("sha256")).toString().toLower(), o.value(QLatin1String("url")).toString(),
                     patched.value(QLatin1String("sha256")).toString().toLower(),
                     patched.value(QLatin1String("url")).toString()};
        if (!isSha256(e.sha256) || !isSha256(e.patchedSha256) || list.m_byOriginal.contains(e.sha256))
            continue;
        list.m_byOriginal.insert(e.sha256, list.m_entries.size());
        list.m_byPatched.insert(e.patchedSha256, list.m_entries.size());
        list.m_entries.append(e);
    }
    if (list.m_entries.isEmpty()) {
        if (error)
            *error = QStringLiteral("the patch list holds no entries");
        return {};
    }
    list.m_stamp = QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex().left(16));
    return list;
}

const PatchEntry* PatchList::byOriginal(const QString& sha256) const
{
    const auto it = m_byOriginal.constFind(sha256);
    return it == m_byOriginal.constEnd() ? nullptr : &m_entries[*it];
}

const PatchEntry* PatchList::byPatched(const QString& sha256) const
{
    const auto it = m_byPatched.constFind(sha256);
    return it == m_byPatched.constEnd() ? nullptr : &m_entries[*it];
}

QString patchListPath(const SettingsStore& settings, const QString& dataFolder)
{
    const QString path = settings.read(PatchesSettingKey).trimmed();
    if (!path.isEmpty())
        return path;
    return QDir(dataFolder).filePath(QStringLiteral("hashes.json"));
}

QString defaultPatchListUrl()
{
    return QStringLiteral(
        "https://raw.githubusercontent.com/jsm174/vpx-standalone-scripts/refs/heads/master/hashes.json");
}

} // namespace ludora
