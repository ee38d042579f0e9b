#include "maintenance/findtables.h"

#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludora {

namespace {

const QString kDefaultExtensions = QStringLiteral(".vpt");
const QString kVpx = QStringLiteral(".vpx");

QStringList splitExtensions(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    QStringList out;
    for (QString e : text.split(separators, Qt::SkipEmptyParts)) {
        e = e.toLower();
        if (e.startsWith(QLatin1Char('*')))
            e.remove(0, 1);
        if (!e.startsWith(QLatin1Char('.')))
            e.prepend(QLatin1Char('.'));
        if (e.size() > 1 && !out.contains(e))
            out.append(e);
    }
    return out;
}

bool isTrashName(QStringView name)
{
    return name == QLatin1String(".Trash") || name.startsWith(QLatin1String(".Trash-"));
}

// "RECYCLER" in any letter case. No letter outside ASCII folds to one of its
// letters, so a comparison of ASCII letters answers as a full case-folding one.
bool containsRecycler(QStringView path)
{
    static constexpr char16_t word[] = u"recycler";
    constexpr qsizetype length = 8;
    const char16_t* p = path.utf16();
    for (qsizetype i = 0; i + length <= path.size(); ++i) {
        qsizetype j = 0;
        while (j < length && (p[i + j] | 0x20) == word[j])
            ++j;
        if (j == length)
            return true;
    }
    return false;
}

bool isPassedOverFolder(const QString& folderPath, const QString& trash)
{
    if (containsRecycler(folderPath))
        return true;
    // Both the trash folder's path and the .Trash folders hold "Trash" within
    // one name, which cleaning the path leaves as it is: most folders end here.
    if (!folderPath.contains(QLatin1String("Trash")))
        return false;
    const QString clean = QDir::cleanPath(folderPath);
    if (!trash.isEmpty() && (clean == trash || clean.startsWith(trash + QLatin1Char('/'))))
        return true;
    for (QStringView part : QStringView(clean).split(QLatin1Char('/')))
        if (isTrashName(part))
            return true;
    return false;
}

// The endings as bytes, when every one is ASCII: then a file name of ASCII bytes
// can be tested without decoding it (case folding of ASCII is ASCII's own).
QList<QByteArray> asciiEndings(const QStringList& extensions)
{
    QList<QByteArray> out;
    for (const QString& e : extensions) {
        for (const QChar c : e)
            if (c.unicode() >= 0x80)
                return {};
        out.append(e.toLatin1().toLower());
    }
    return out;
}

// Whether an ASCII name ends in one of the endings (any letter case); nothing
// when the name holds other bytes and must be decoded first.
std::optional<bool> asciiNameHasEnding(const char* name, const QList<QByteArray>& endings)
{
    const size_t n = std::strlen(name);
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(name[i]) >= 0x80)
            return std::nullopt;
    for (const QByteArray& e : endings) {
        const size_t m = size_t(e.size());
        if (m > n)
            continue;
        bool same = true;
        for (size_t i = 0; i < m && same; ++i) {
            char c = name[n - m + i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            same = c == e[qsizetype(i)];
        }
        if (same)
            return true;
    }
    return false;
}

} // namespace

QString desktopTrashFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir::cleanPath(data + QStringLiteral("/Trash"));
}

QString scanFolderFromChooser(const QString& answer)
{
    QString chosen = answer;
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        chosen.chop(1);
    return chosen;
}

QStringList tableExtensions(const SettingsStore& settings)
{
    QStringList list = splitExtensions(settings.read(SettingKeys::Extensions, kDefaultExtensions));
    return list.isEmpty() ? QStringList{kDefaultExtensions} : list;
}

bool vpxScanEnabled(const SettingsStore& settings)
{
    return tableExtensions(settings).contains(kVpx);
}

void setVpxScanEnabled(SettingsStore& settings, bool enabled)
{
    QStringList list = tableExtensions(settings);
    list.removeAll(kVpx);
    if (enabled)
        list.append(kVpx);
    if (list.isEmpty())
        list.append(kDefaultExtensions);
    settings.write(SettingKeys::Extensions, list.join(QLatin1Char(';')));
}

bool hasTableExtension(const QString& name, const QStringList& extensions)
{
    for (const QString& e : extensions)
        if (name.size() >= e.size() && name.endsWith(e, Qt::CaseInsensitive))
            return true;
    return false;
}

QString folderWithSeparator(const QString& dirPath)
{
    // Folder names on this platform may begin or end with blanks, so the path is
    // taken as it is.
    return dirPath.endsWith(QLatin1Char('/')) ? dirPath : dirPath + QLatin1Char('/');
}

bool folderIdentity(const QString& path, quint64* device, quint64* inode)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
}

namespace {

// What listFolder needs of one entry of the listing.
struct ListingContext {
    FolderListing& out;
    int dirFd;
    const QString& base;
    bool filesCount;
    const FolderListingRules& rules;
};

void takeEntry(const ListingContext& c, const char* rawName, unsigned char type, quint64 entryInode)
{
    if (rawName[0] == '.' && (rawName[1] == '\0' || (rawName[1] == '.' && rawName[2] == '\0')))
        return;
    const FolderListingRules& r = c.rules;
    if (type == DT_REG && !r.endings.isEmpty()) {
        if (!c.filesCount || !asciiNameHasEnding(rawName, r.endings).value_or(true))
            return;
    }
    const QString name = QFile::decodeName(rawName);
    if (!r.everything && !r.pattern.match(name).hasMatch())
        return;

    bool isFolder = type == DT_DIR;
    bool isFile = type == DT_REG;
    struct stat st { };
    quint64 device = c.out.device;
    quint64 inode = entryInode;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        // Links count as what they point at; a dangling link is nothing.
        if (::fstatat(c.dirFd, rawName, &st, 0) != 0)
            return;
        isFolder = S_ISDIR(st.st_mode);
        isFile = S_ISREG(st.st_mode);
        device = quint64(st.st_dev);
        inode = quint64(st.st_ino);
    }
    if (isFolder) {
        if (name.startsWith(QLatin1Char('.')))
            return;
        const QString path = c.base + name;
        // The trash folder's path ends in "Trash": no other name can be it.
        if (!r.trash.isEmpty() && name == QLatin1String("Trash") && QDir::cleanPath(path) == r.trash)
            return;
        c.out.subfolders.append({path, device, inode, type == DT_DIR});
    } else if (isFile && c.filesCount && hasTableExtension(name, r.extensions)) {
        c.out.candidates.append(c.base + name);
    } else if (isFile && c.filesCount && r.countVpx && name.endsWith(kVpx, Qt::CaseInsensitive)) {
        ++c.out.passedOverVpx;
    }
}

} // namespace

FolderListingRules::FolderListingRules(const QString& fileSpec, const QStringList& tableEndings,
                                       const QString& trashFolder)
    : everything(fileSpec.isEmpty() || fileSpec == QLatin1String("*.*") || fileSpec == QLatin1String("*")),
      pattern(everything ? QString() : QRegularExpression::wildcardToRegularExpression(fileSpec),
              QRegularExpression::CaseInsensitiveOption),
      extensions(tableEndings), trash(trashFolder), countVpx(!hasTableExtension(kVpx, tableEndings)),
      // Most entries of a table folder are other files: their names are
      // tested as bytes and never decoded (.vpx files are counted when left out).
      endings(everything ? asciiEndings(countVpx ? tableEndings + QStringList{kVpx} : tableEndings)
                         : QList<QByteArray>())
{ }

FolderListing listFolder(const QString& dirPath, const QString& fileSpec, const QStringList& extensions,
                         const QString& trash)
{
    return listFolder(dirPath, FolderListingRules(fileSpec, extensions, trash));
}

FolderListing listFolder(const QString& dirPath, const FolderListingRules& rules)
{
    FolderListing out;
    const QString base = folderWithSeparator(dirPath);
    const QByteArray nativeBase = QFile::encodeName(base);
    // The entries are read with getdents64 from a folder opened and stat'ed
    // here once (opendir would stat it again): its subfolders need no stat of
    // their own, their types and inodes are in the listing.
    const int dirFd = ::open(nativeBase.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return out;
    struct stat self { };
    if (::fstat(dirFd, &self) != 0) {
        ::close(dirFd);
        return out;
    }
    out.searched = true;
    out.device = quint64(self.st_dev);
    out.inode = quint64(self.st_ino);
    // Files count only where the folder itself is not a recycle bin or trash.
    const ListingContext context{out, dirFd, base, !isPassedOverFolder(dirPath, rules.trash), rules};

    alignas(8) static thread_local char entries[32 * 1024];
    for (;;) {
        const ssize_t got = ::getdents64(dirFd, entries, sizeof entries);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            takeEntry(context, entry->d_name, entry->d_type, quint64(entry->d_ino));
        }
    }
    ::close(dirFd);
    return out;
}

} // namespace ludora
