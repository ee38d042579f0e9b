#include "support/tablefilewriter.h"

#include "catalogue/textfile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <map>
#include <mutex>

#include <gsf/gsf.h>

namespace ludora::test {

namespace {

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

} // namespace

TableFileWriter TableFileWriter::typicalTable()
{
    TableFileWriter w;
    w.stream(QStringLiteral("GameStg/Version"), QByteArray("\x58\x02\x00\x00", 4));
    w.stream(QStringLiteral("GameStg/GameData"), QByteArray(1500, '\x11'));
    w.stream(QStringLiteral("GameStg/GameItem0"), QByteArray(250, '\x22'));
    w.stream(QStringLiteral("GameStg/CustomInfoTags"), QByteArray(8, '\0'));
    return w;
}

TableFileWriter& TableFileWriter::stream(const QString& path, const QByteArray& bytes)
{
    m_elements.append({path, bytes, false});
    return *this;
}

TableFileWriter& TableFileWriter::storage(const QString& path)
{
    m_elements.append({path, {}, true});
    return *this;
}

TableFileWriter& TableFileWriter::info(const QString& name, const QString& text)
{
    return infoBytes(name, utf16le(text));
}

TableFileWriter& TableFileWriter::info8Bit(const QString& name, const QString& text)
{
    return infoBytes(name, encodeWindows1252(text));
}

TableFileWriter& TableFileWriter::infoBytes(const QString& name, const QByteArray& bytes)
{
    return stream(QStringLiteral("TableInfo/") + name, bytes);
}

TableFileWriter& TableFileWriter::screenshot(const QByteArray& pictureFileBytes)
{
    return infoBytes(QStringLiteral("Screenshot"), pictureFileBytes);
}

QByteArray TableFileWriter::bytes() const
{
    initGsf();
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    // Storages by path, in the order they were made; closed children first.
    std::map<QString, GsfOutfile*> storages;
    QStringList made;
    auto storageFor = [&](const QStringList& parts, qsizetype count) {
        GsfOutfile* parent = root;
        QString path;
        for (qsizetype i = 0; i < count; ++i) {
            path += (i ? QStringLiteral("/") : QString()) + parts[i];
            auto it = storages.find(path);
            if (it == storages.end()) {
                GsfOutput* child = gsf_outfile_new_child(parent, parts[i].toUtf8().constData(), TRUE);
                it = storages.emplace(path, GSF_OUTFILE(child)).first;
                made.append(path);
            }
            parent = it->second;
        }
        return parent;
    };

    for (const Element& e : m_elements) {
        const QStringList parts = e.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        if (e.isStorage) {
            storageFor(parts, parts.size());
            continue;
        }
        GsfOutfile* parent = storageFor(parts, parts.size() - 1);
        GsfOutput* out = gsf_outfile_new_child(parent, parts.last().toUtf8().constData(), FALSE);
        if (!e.bytes.isEmpty())
            gsf_output_write(out, size_t(e.bytes.size()), reinterpret_cast<const guint8*>(e.bytes.constData()));
        gsf_output_close(out);
        g_object_unref(out);
    }
    for (qsizetype i = made.size() - 1; i >= 0; --i) {
        GsfOutfile* s = storages[made[i]];
        gsf_output_close(GSF_OUTPUT(s));
        g_object_unref(s);
    }
    // Closing the compound file closes the memory it was written to as well.
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);

    const auto size = gsf_output_size(sink);
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    QByteArray result(reinterpret_cast<const char*>(data), qsizetype(size));
    g_object_unref(sink);
    return result;
}

bool TableFileWriter::write(const QString& path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes());
    return file.commit();
}

QByteArray utf16le(const QString& text)
{
    QByteArray b;
    b.reserve(text.size() * 2);
    for (const QChar c : text) {
        b.append(char(c.unicode() & 0xff));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

QByteArray pictureFile(const char* format, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::white, std::max(1, size.width() / 20)));
        p.drawLine(0, 0, size.width(), size.height());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray notACompoundFile()
{
    return QByteArray("This is a plain text file, not a table.\r\n").repeated(40);
}

} // namespace ludora::test
