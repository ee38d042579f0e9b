#pragma once

#include "scores/nvmap.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>

namespace ludora {

// The Pinball Memory Maps as shipped with the program (share/ludora/nvram-maps):
// index.json names each ROM's map file. The index, each map and each platform
// are read at most once per run and kept; the library may be asked from several
// threads at once.
class NvMapLibrary {
public:
    explicit NvMapLibrary(QString folder);

    // The shipped maps' folder as the program finds its other shared files (the
    // data folder, the installed share folder, a build's source tree); empty when
    // none holds them.
    static QString findFolder(const QString& dataFolder);
    // The one library of a folder in this run.
    static NvMapLibrary& forFolder(const QString& folder);

    struct Lookup {
        std::shared_ptr<const NvMap> map;
        bool noMap = false; // the index names no map for the ROM
        QString error; // "no map for <rom>", or what is wrong with the map
    };
    Lookup mapFor(const QString& rom);

    const QString& folder() const { return m_folder; }
    // How many files were read (index, maps, platforms): what "read once" is checked by.
    int filesRead() const;

private:
    bool loadIndex(QString* error);
    std::optional<QJsonObject> readJson(const QString& relative, qint64 limit, QString* error);
    std::shared_ptr<const NvPlatform> platform(const QString& name, QString* error);

    QString m_folder;
    mutable QMutex m_mutex;
    bool m_indexTried = false;
    QString m_indexError;
    QHash<QString, QString> m_index; // rom -> map file
    QHash<QString, Lookup> m_maps; // map file -> read map (or its error)
    QHash<QString, std::shared_ptr<const NvPlatform>> m_platforms;
    QHash<QString, QString> m_platformErrors;
    int m_filesRead = 0;
};

// Limits on the shipped files (the whole set is 3.5 MB): bigger is a broken install.
constexpr qint64 kMaxIndexBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxMapBytes = 4 * 1024 * 1024;

} // namespace ludora
