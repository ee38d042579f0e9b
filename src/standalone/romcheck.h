#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ludora {

// Whether a ROM zip is sound: it opens as a zip, and every member's data,
// read whole, matches the CRC the zip stores for it (libzip checks it).
struct ZipVerdict {
    bool sound = false;
    QString problem; // why not, for the user
};
// Bounded: at most kMaxZipMembers members and kMaxZipBytes of data in all.
constexpr qint64 kMaxZipMembers = 4096;
constexpr qint64 kMaxZipBytes = 1024LL * 1024 * 1024;
ZipVerdict checkZip(const QString& path);

enum class RomState { Found, Damaged, Missing, NotNeeded, Unknown };

struct RomCheck {
    bool needed = false;
    QStringList names;
    RomState state = RomState::NotNeeded;
    QString path; // the zip found (sound, or damaged when none is sound)
    QString folder; // the PinMAME folder it is in
    QString problem; // why a damaged zip is damaged
};

// The ROM zips the simulator would load for the names: the first
// <folder>/roms/<name>.zip in the PinMAME folders' order (see pinmamefolders.h).
// Found when that zip is sound for one of the names; damaged when the zips
// found are all broken (a broken one hides a sound one further on). verify
// decides whether a zip is sound (checkZip, or a remembered verdict).
RomCheck findRoms(const QStringList& names, const QStringList& pinmameFolders,
                  const std::function<ZipVerdict(const QString& zip)>& verify);

QString romStateName(RomState state); // "found", "damaged", "missing", "not-needed", "unknown"

} // namespace ludora
