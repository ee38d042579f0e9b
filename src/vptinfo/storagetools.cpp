#include "vptinfo/storagetools.h"

#include "catalogue/textfile.h"
#include "pictures/rasterimage.h"
#include "vptinfo/compoundfilecheck.h"
#include "vptinfo/tablefileinput.h"

#include <gsf/gsf.h>

#include <QFile>
#include <cstring>

namespace ludora {

namespace {

const QString kTableInfo = QStringLiteral("TableInfo");

// Streams bigger than this are not table texts or pictures but a damaged file.
constexpr gsf_off_t kMaxStreamBytes = gsf_off_t(512) * 1024 * 1024;
constexpr size_t kReadChunk = 1 << 20;

// Releases a reference of libgsf's and forgets it.
template <typename T> void unref(T*& object)
{
    if (object) {
        g_object_unref(object);
        object = nullptr;
    }
}

bool isStorage(GsfInput* element)
{
    // An element of a compound file is a storage when it can have children;
    // streams answer -1.
    return element && g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(element), gsf_infile_get_type())
        && gsf_infile_num_children(reinterpret_cast<GsfInfile*>(element)) >= 0;
}

std::optional<QByteArray> readAll(GsfInput* input)
{
    const gsf_off_t size = gsf_input_size(input);
    if (size < 0 || size > kMaxStreamBytes)
        return std::nullopt;
    QByteArray bytes;
    // Grown as reads succeed, so a damaged directory entry that claims a huge
    // size fails at the first missing block instead of allocating it all.
    gsf_off_t done = 0;
    while (done < size) {
        const size_t chunk = size_t(std::min<gsf_off_t>(size - done, gsf_off_t(kReadChunk)));
        bytes.resize(qsizetype(done) + qsizetype(chunk));
        if (!gsf_input_read(input, chunk, reinterpret_cast<guint8*>(bytes.data()) + done))
            return std::nullopt;
        done += gsf_off_t(chunk);
    }
    return bytes;
}

bool isControl(char16_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

bool looksLikeUtf16(const QByteArray& b)
{
    const qsizetype n = b.size();
    if (n < 2 || n % 2 != 0)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    qsizetype units = 0; // code units that are not NUL
    qsizetype latinUnits = 0; // ... whose high byte is NUL (Latin-1 characters)
    bool nulAtEven = false;
    for (qsizetype i = 0; i < n; i += 2) {
        const uchar lo = p[i];
        const uchar hi = p[i + 1];
        if (lo == 0)
            nulAtEven = true;
        if (lo == 0 && hi == 0)
            continue;
        ++units;
        if (hi == 0)
            ++latinUnits;
    }
    if (units == 0)
        return true; // nothing but NULs: empty either way
    // Texts of the Latin scripts: nearly every character has a NUL high byte. A
    // one-byte text with a NUL terminator does not pass this.
    if (latinUnits * 4 >= units * 3)
        return true;
    // Other scripts (Cyrillic, Greek, ...): high bytes that read as control
    // characters in one byte per character, but clean text as UTF-16.
    if (nulAtEven)
        return false;
    bool controlAsBytes = false;
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != 0 && isControl(p[i]))
            controlAsBytes = true;
    if (!controlAsBytes)
        return false;
    for (qsizetype i = 0; i < n; i += 2) {
        const char16_t c = char16_t(p[i] | (p[i + 1] << 8));
        if (c != 0 && isControl(c))
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 3 >= n || !QChar::isLowSurrogate(char16_t(p[i + 2] | (p[i + 3] << 8))))
                return false;
            i += 2;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

const std::array<QString, 10>& standardStreamNames()
{
    static const std::array<QString, 10> names = {
        QStringLiteral("TableName"),        QStringLiteral("AuthorName"),   QStringLiteral("Screenshot"),
        QStringLiteral("TableBlurb"),       QStringLiteral("TableRules"),   QStringLiteral("AuthorEmail"),
        QStringLiteral("ReleaseDate"),      QStringLiteral("TableVersion"), QStringLiteral("AuthorWebSite"),
        QStringLiteral("TableDescription"),
    };
    return names;
}

QString decodeStreamText(const QByteArray& bytes)
{
    QString text;
    if (looksLikeUtf16(bytes)) {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        const qsizetype units = bytes.size() / 2;
        text.resize(units);
        char16_t* to = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < units; ++i)
            to[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        // A surrogate without its partner is no character: it becomes U+FFFD
        // rather than pairing up with a neighbour later on.
        for (qsizetype i = 0; i < units; ++i) {
            if (QChar::isHighSurrogate(to[i]) && i + 1 < units && QChar::isLowSurrogate(to[i + 1]))
                ++i;
            else if (QChar::isSurrogate(to[i]))
                to[i] = QChar::ReplacementCharacter;
        }
    } else {
        text = decodeWindows1252(bytes);
    }
    text.remove(QChar(u'\0'));
    return text;
}

PictureFacts inspectPicture(const QByteArray& bytes)
{
    PictureFacts facts;
    if (bytes.isEmpty())
        return facts;
    const QImage image = readRasterImage(bytes, &facts.format);
    if (!image.isNull())
        facts.size = image.size();
    return facts;
}

struct TableInfoFile::Handles {
    QByteArray memory; // the bytes an in-memory file reads from
    CompoundFileCheck check; // what was found before libgsf was asked
    GsfInfile* root = nullptr;
    mutable GsfInfile* tableInfo = nullptr;
    mutable bool tableInfoTried = false;

    ~Handles()
    {
        unref(tableInfo);
        unref(root);
    }

    Handles() { prepareLibgsf(); }

    void openFrom(GsfInput* input)
    {
        if (!input)
            return;
        if (!check.ok) {
            g_object_unref(input);
            return;
        }
        GError* error = nullptr;
        root = gsf_infile_msole_new(input, &error);
        g_clear_error(&error);
        // The compound file holds its own reference while it lives.
        g_object_unref(input);
    }

    GsfInfile* storage() const
    {
        if (!tableInfoTried) {
            tableInfoTried = true;
            if (root) {
                const QByteArray name = kTableInfo.toUtf8();
                GsfInput* child = gsf_infile_child_by_name(root, name.constData());
                if (isStorage(child))
                    tableInfo = reinterpret_cast<GsfInfile*>(child);
                else
                    unref(child);
            }
        }
        return tableInfo;
    }
};

TableInfoFile::TableInfoFile() : m_h(std::make_unique<Handles>()) { }

TableInfoFile::TableInfoFile(const QString& path) : TableInfoFile()
{
    if (path.isEmpty())
        return;
    CheckedTableInput opened = openTableFileInput(path);
    m_h->check = std::move(opened.check);
    m_h->openFrom(opened.input);
}

TableInfoFile TableInfoFile::fromBytes(QByteArray bytes)
{
    TableInfoFile f;
    if (bytes.isEmpty())
        return f;
    // The check lays its view over these bytes: they must be ours alone.
    f.m_h->memory = std::move(bytes);
    f.m_h->memory.detach();
    QByteArray& memory = f.m_h->memory;
    f.m_h->check = checkCompoundFile(
        [&memory](char* to, qint64 n, qint64 offset) {
            if (offset < 0 || n < 0 || offset + n > memory.size())
                return false;
            std::memcpy(to, memory.constData() + offset, size_t(n));
            return true;
        },
        memory.size());
    for (const auto& [offset, piece] : f.m_h->check.overlay)
        std::memcpy(memory.data() + offset, piece.constData(), size_t(piece.size()));
    f.m_h->check.overlay.clear();
    f.m_h->openFrom(gsf_input_memory_new(reinterpret_cast<const guint8*>(f.m_h->memory.constData()),
                                         gsf_off_t(f.m_h->memory.size()), FALSE));
    return f;
}

TableInfoFile::~TableInfoFile() = default;
TableInfoFile::TableInfoFile(TableInfoFile&& other) noexcept = default;
TableInfoFile& TableInfoFile::operator=(TableInfoFile&& other) noexcept = default;

bool TableInfoFile::isOpen() const
{
    return m_h && m_h->root;
}

QString TableInfoFile::refusal() const
{
    return m_h ? m_h->check.reason : QString();
}

bool TableInfoFile::hasTableInfo() const
{
    return isOpen() && m_h->check.hasTableInfo;
}

std::optional<QByteArray> TableInfoFile::streamBytes(const QString& name) const
{
    GsfInfile* storage = m_h ? m_h->storage() : nullptr;
    // A stream whose sectors the check found damaged or shared is not read.
    if (!storage || name.isEmpty() || !m_h->check.streamReadable.value(name, false))
        return std::nullopt;
    const QByteArray utf8 = name.toUtf8();
    GsfInput* stream = gsf_infile_child_by_name(storage, utf8.constData());
    if (!stream)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (!isStorage(stream))
        bytes = readAll(stream);
    g_object_unref(stream);
    return bytes;
}

QString TableInfoFile::readText(const QString& name) const
{
    const auto bytes = streamBytes(name);
    return bytes ? decodeStreamText(*bytes) : QString();
}

QStringList TableInfoFile::streamNames() const
{
    QStringList names;
    GsfInfile* storage = m_h ? m_h->storage() : nullptr;
    if (!storage)
        return names;
    const int n = gsf_infile_num_children(storage);
    for (int i = 0; i < n; ++i) {
        GsfInput* child = gsf_infile_child_by_index(storage, i);
        if (!child)
            break;
        if (!isStorage(child))
            names.append(QString::fromUtf8(gsf_infile_name_by_index(storage, i)));
        g_object_unref(child);
    }
    return names;
}

int TableInfoFile::listCustomStreams(QStringList* list) const
{
    GsfInfile* storage = m_h ? m_h->storage() : nullptr;
    if (!storage)
        return 0;
    const int n = gsf_infile_num_children(storage);
    int i = 0;
    for (; i < n; ++i) {
        GsfInput* child = gsf_infile_child_by_index(storage, i);
        if (!child)
            break; // the enumeration ends at the first element that cannot be read
        const QString name = QString::fromUtf8(gsf_infile_name_by_index(storage, i));
        if (!isStorage(child) && !IsStandardStreamName(name) && list)
            list->append(name);
        g_object_unref(child);
    }
    return i;
}

bool HasTableInfo(const QString& file)
{
    return TableInfoFile(file).hasTableInfo();
}

QString ReadTableInfoStream(const QString& file, const QString& stream)
{
    return TableInfoFile(file).readText(stream);
}

int ListCustomStreams(const QString& file, QStringList& list)
{
    return TableInfoFile(file).listCustomStreams(&list);
}

bool IsStandardStreamName(const QString& name)
{
    for (const QString& standard : standardStreamNames())
        if (name == standard)
            return true;
    return false;
}

bool TableInfoFile::readScreenshot(QImage* image, QByteArray* format) const
{
    const auto bytes = streamBytes(QStringLiteral("Screenshot"));
    if (!bytes || bytes->isEmpty())
        return false;
    QByteArray found;
    QImage picture = readRasterImage(*bytes, &found);
    if (picture.isNull())
        return false;
    if (format)
        *format = found;
    if (image)
        *image = std::move(picture);
    return true;
}

QImage ReadScreenshot(const QString& file)
{
    QImage image;
    TableInfoFile(file).readScreenshot(&image);
    return image;
}

} // namespace ludora
