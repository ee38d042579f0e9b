#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace ludora {

class SettingsStore;

// The community's list of table scripts the standalone simulator needs patched
// (jsm174/vpx-standalone-scripts' hashes.json): for each, the table's own script
// as the simulator extracts it and the fixed one, by SHA-256 and address.
struct PatchEntry {
    QString sha256; // the table's own script
    QString url;
    QString patchedSha256; // the fixed script, to be placed as the sidecar
    QString patchedUrl;
};

class PatchList {
public:
    // The list read from a file of at most kMaxBytes; an empty list with error
    // set when it is missing or is no such list.
    static PatchList load(const QString& path, QString* error = nullptr);
    // From the file's bytes. Entries without both hashes are left out; a list
    // with none at all is refused (error set).
    static PatchList parse(const QByteArray& json, QString* error = nullptr);
    static constexpr qint64 kMaxBytes = 32LL * 1024 * 1024;

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    // The entry whose original (or fixed) script has this hash; null when none.
    const PatchEntry* byOriginal(const QString& sha256) const;
    const PatchEntry* byPatched(const QString& sha256) const;
    // A stamp of the list's content: a check made with another list is redone.
    QString stamp() const { return m_stamp; }

private:
    QList<PatchEntry> m_entries;
    QHash<QString, qsizetype> m_byOriginal;
    QHash<QString, qsizetype> m_byPatched;
    QString m_stamp;
};

// Where the list lives: the PATCHES setting, else hashes.json in the data folder.
inline const QString PatchesSettingKey = QStringLiteral("PATCHES");
QString patchListPath(const SettingsStore& settings, const QString& dataFolder);

// The live list.
QString defaultPatchListUrl();

} // namespace ludora
