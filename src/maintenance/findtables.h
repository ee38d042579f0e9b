#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace ludora {

class CatalogueDatabase;
class SettingsStore;
struct DbError;

// The folder the scan's chooser answered, without a final separator (the scan
// adds its own); empty when the user cancelled.
QString scanFolderFromChooser(const QString& answer);

// The table file endings the scan accepts (setting EXTENSIONS, ".vpt" when unset),
// lower case, each with its dot. Endings are separated by ";", "," or blanks.
QStringList tableExtensions(const SettingsStore& settings);
// The Options entry "Scan .vpx Files Too": whether ".vpx" is among the endings,
// and adding or removing it (the other endings stay).
bool vpxScanEnabled(const SettingsStore& settings);
void setVpxScanEnabled(SettingsStore& settings, bool enabled);

// Whether a file name ends in one of the endings, in any letter case.
bool hasTableExtension(const QString& name, const QStringList& extensions);

// The desktop's trash folder ($XDG_DATA_HOME/Trash), cleaned; empty when unknown.
QString desktopTrashFolder();

// One folder's entries as the scan needs them. Runs on a worker thread: it only
// reads the file system.
struct FolderListing {
    // A subfolder's identity comes from the listing itself (its inode, and the
    // device of the folder listed) unless it was reached through a link: the
    // one stat per folder is the listing's own, which gives the folder's real
    // identity to check against.
    struct Subfolder {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
        bool identityFromListing = false; // not stat'ed: check with folderIdentity before passing it over
    };
    bool searched = false; // false: the folder could not be searched
    quint64 device = 0; // the listed folder's own identity
    quint64 inode = 0;
    QList<Subfolder> subfolders; // entered folders, in the file system's order
    QStringList candidates; // paths of files with a table ending, in that order
    // Files ending in .vpx left out because .vpx is not among the endings (the
    // scan says how many, so a first scan of a .vpx library is not silent).
    int passedOverVpx = 0;
};

// The folder's path as the scan joins names to it: with one final "/".
QString folderWithSeparator(const QString& dirPath);
// Lists dirPath (not its subfolders) for entries matching fileSpec ("*.*" is all).
// Folders whose names begin with "." are left out, and so is the trash (trash:
// desktopTrashFolder(), looked up once by the caller); files count only when
// their folder is not passed over: a path containing "RECYCLER" (any letter
// case, Windows' recycle bin) or lying in the desktop's trash (trash, or .Trash
// and .Trash-UID folders on other drives).
FolderListing listFolder(const QString& dirPath, const QString& fileSpec, const QStringList& extensions,
                         const QString& trash);
// What listFolder takes from its arguments, made once for a walk of many folders.
struct FolderListingRules {
    FolderListingRules(const QString& fileSpec, const QStringList& tableEndings, const QString& trashFolder);
    bool everything; // fileSpec takes every name
    QRegularExpression pattern;
    QStringList extensions;
    QString trash;
    bool countVpx; // .vpx is not among the endings: such files are counted as passed over
    QList<QByteArray> endings; // the endings as ASCII bytes, when they all are
};
FolderListing listFolder(const QString& dirPath, const FolderListingRules& rules);
// The device and inode of a folder, to recognise one reached again through a link.
bool folderIdentity(const QString& path, quint64* device, quint64* inode);

} // namespace ludora
