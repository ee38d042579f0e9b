#include "scores/nvmaplibrary.h"

#include "core/regularfile.h"
#include "core/datafolder.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <map>

namespace ludora {

namespace {

const QString kIndexName = QStringLiteral("index.json");

// A file named by the index: inside the folder, no way out of it.
bool isSafeRelative(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || !path.endsWith(QLatin1String(".json")))
        return false;
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    return true;
}

} // namespace

NvMapLibrary::NvMapLibrary(QString folder) : m_folder(std::move(folder)) { }

QString NvMapLibrary::findFolder(const QString& dataFolder)
{
    const QString index = findResource(dataFolder, QStringLiteral("nvram-maps/") + kIndexName);
    return index.isEmpty() ? QString() : QFileInfo(index).absolutePath();
}

NvMapLibrary& NvMapLibrary::forFolder(const QString& folder)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<NvMapLibrary>> libraries;
    QMutexLocker lock(&mutex);
    auto& slot = libraries[folder];
    if (!slot)
        slot = std::make_unique<NvMapLibrary>(folder);
    return *slot;
}

int NvMapLibrary::filesRead() const
{
    QMutexLocker lock(&m_mutex);
    return m_filesRead;
}

std::optional<QJsonObject> NvMapLibrary::readJson(const QString& relative, qint64 limit, QString* error)
{
    const QString path = m_folder + QLatin1Char('/') + relative;
    const QFileInfo info(path);
    ++m_filesRead;
    if (!info.isFile()) {
        *error = relative + QStringLiteral(" is missing from the maps");
        return std::nullopt;
    }
    if (info.size() > limit) {
        *error = QStringLiteral("%1 is larger than %2 bytes").arg(relative).arg(limit);
        return std::nullopt;
    }
    QFile file;
    if (!openRegularFile(path, file)) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(relative, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        *error = QStringLiteral("%1 is larger than %2 bytes").arg(relative).arg(limit);
        return std::nullopt;
    }
    QString why;
    auto object = parseJsonObject(bytes, &why);
    if (!object)
        *error = relative + QStringLiteral(": ") + why;
    return object;
}

bool NvMapLibrary::loadIndex(QString* error)
{
    if (!m_indexTried) {
        m_indexTried = true;
        if (m_folder.isEmpty()) {
            m_indexError = QStringLiteral("the memory maps are not installed (nvram-maps/index.json)");
        } else if (const auto index = readJson(kIndexName, kMaxIndexBytes, &m_indexError)) {
            for (auto it = index->begin(); it != index->end(); ++it)
                if (!it.key().startsWith(QLatin1Char('_')) && it.value().isString())
                    m_index.insert(it.key(), it.value().toString());
        }
    }
    *error = m_indexError;
    return m_indexError.isEmpty();
}

std::shared_ptr<const NvPlatform> NvMapLibrary::platform(const QString& name, QString* error)
{
    if (const auto it = m_platforms.constFind(name); it != m_platforms.constEnd())
        return *it;
    if (const auto it = m_platformErrors.constFind(name); it != m_platformErrors.constEnd()) {
        *error = *it;
        return nullptr;
    }
    const QString relative = QStringLiteral("platforms/") + name + QStringLiteral(".json");
    std::shared_ptr<const NvPlatform> result;
    if (!isSafeRelative(relative)) {
        *error = QStringLiteral("the platform name '%1' is not a file name").arg(name);
    } else if (const auto json = readJson(relative, kMaxMapBytes, error)) {
        QString why;
        if (const auto p = parseNvPlatform(*json, &why))
            result = std::make_shared<const NvPlatform>(*p);
        else
            *error = relative + QStringLiteral(": ") + why;
    }
    if (result)
        m_platforms.insert(name, result);
    else
        m_platformErrors.insert(name, *error);
    return result;
}

NvMapLibrary::Lookup NvMapLibrary::mapFor(const QString& rom)
{
    QMutexLocker lock(&m_mutex);
    Lookup lookup;
    if (!loadIndex(&lookup.error))
        return lookup;
    const auto named = m_index.constFind(rom);
    if (named == m_index.constEnd()) {
        lookup.noMap = true;
        lookup.error = QStringLiteral("no map for ") + rom;
        return lookup;
    }
    const QString file = *named;
    if (const auto it = m_maps.constFind(file); it != m_maps.constEnd())
        return *it;
    if (!isSafeRelative(file)) {
        lookup.error = QStringLiteral("the index names '%1' for %2, not a file of the maps").arg(file, rom);
    } else if (const auto json = readJson(file, kMaxMapBytes, &lookup.error)) {
        const QString platformName = nvMapPlatformName(*json);
        if (platformName.isEmpty()) {
            lookup.error = file + QStringLiteral(" names no platform");
        } else if (const auto p = platform(platformName, &lookup.error)) {
            QString why;
            if (auto map = parseNvMap(*json, *p, &why)) {
                map->file = file;
                lookup.map = std::make_shared<const NvMap>(std::move(*map));
            } else {
                lookup.error = file + QStringLiteral(": ") + why;
            }
        }
    }
    m_maps.insert(file, lookup);
    return lookup;
}

} // namespace ludora
