// libFuzzer target: any bytes as a table file. Every reading operation of the
// TableInfo reader runs on them, in memory and as a file, and each must give
// an answer (possibly "nothing") without crashing, hanging or leaking. The
// seeds include directories thousands of entries deep and wide and streams on
// shared chains (tableinfo_seeds.cpp), and inputs may be several megabytes.

#include "fuzz/fuzzsupport.h"
#include "vptinfo/storagetools.h"

#include <QImage>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

using namespace ludora;
using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList names;
    {
        const TableInfoFile f = TableInfoFile::fromBytes(bytes);
        const bool info = f.hasTableInfo();
        check(!info || f.isOpen(), "TableInfo only in an open file");
        names = f.streamNames();
        check(info || names.isEmpty(), "no streams without TableInfo");
        QStringList every(standardStreamNames().begin(), standardStreamNames().end());
        every += names;
        every.append(QStringLiteral("Screenshot"));
        for (const QString& name : every) {
            const auto raw = f.streamBytes(name);
            const QString text = f.readText(name);
            check(!raw || text == decodeStreamText(*raw), "a stream's text is its bytes decoded");
            check(!text.contains(QChar(u'\0')), "no NUL in a stream's text");
            check(raw || text.isEmpty(), "no text without a stream");
        }
        QStringList custom;
        const int elements = f.listCustomStreams(&custom);
        check(elements >= custom.size(), "custom streams are among the elements");
        // Streams never share sectors as read, so together they hold no more
        // bytes than the file.
        qint64 read = 0;
        for (const QString& name : names)
            read += f.streamBytes(name).value_or(QByteArray()).size();
        check(read <= qint64(size), "no more bytes read than the file holds");
        for (const QString& name : custom)
            check(!IsStandardStreamName(name), "custom streams are not standard ones");
        QImage shot;
        QByteArray format;
        if (f.readScreenshot(&shot, &format))
            check(!shot.isNull() && !format.isEmpty(), "a read screenshot is a picture");
    }

    // The same bytes as a file on disk, through the operations the windows use.
    const int fd = memfd_create("table", 0);
    check(fd >= 0, "anonymous file made");
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        check(n > 0, "anonymous file written");
        done += size_t(n);
    }
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const bool info = HasTableInfo(path);
    QStringList custom;
    const int elements = ListCustomStreams(path, custom);
    check(info || elements == 0, "no elements without TableInfo");
    for (const QString& name : standardStreamNames())
        check(!ReadTableInfoStream(path, name).contains(QChar(u'\0')), "no NUL in a stream's text");
    ReadScreenshot(path);
    const TableInfoFile onDisk(path);
    check(onDisk.streamNames() == names, "a file reads as its bytes do");
    close(fd);
    return 0;
}
