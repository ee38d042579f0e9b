// The bulk update from table files over a generated library of 2,000 tables,
// against the least any such pass must do: open each file through the same
// input and read the same seven text streams of its TableInfo. Prints both times, their ratio, and how many
// times each file was opened per catalogue row.

#include "core/appcontext.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/schema.h"
#include "support/tablefilewriter.h"
#include "vptinfo/bulkupdate.h"
#include "vptinfo/storagetools.h"
#include "vptinfo/tablefileinput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <dlfcn.h>

#include <gsf/gsf.h>

namespace {

// Counts the files opened for reading under the library folder (open and
// fopen, whichever the reader uses), so the figure shows that the pass opens
// each table file once.
std::atomic<long> g_tableOpens{0};
const char* g_libraryPrefix = nullptr;

void countOpen(const char* path)
{
    if (g_libraryPrefix && path && std::strncmp(path, g_libraryPrefix, std::strlen(g_libraryPrefix)) == 0)
        ++g_tableOpens;
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    using Fn = int (*)(const char*, int, ...);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "open"));
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    if (!(flags & O_CREAT))
        countOpen(path);
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    using Fn = int (*)(const char*, int, ...);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "open64"));
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    if (!(flags & O_CREAT))
        countOpen(path);
    return real(path, flags, mode);
}

extern "C" FILE* fopen(const char* path, const char* mode)
{
    using Fn = FILE* (*)(const char*, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fopen"));
    countOpen(path);
    return real(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode)
{
    using Fn = FILE* (*)(const char*, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fopen64"));
    countOpen(path);
    return real(path, mode);
}

using namespace ludora;

namespace {

constexpr int kTables = 2000;
constexpr int kRepeats = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The TableInfo streams the pass reads, in its order.
const char* const kSeven[] = {"TableName",  "AuthorName",  "TableRules", "TableVersion",
                              "TableBlurb", "CompanyName", "CompanyYear"};

// Opens the file through the same input as the pass (positioned reads into a
// page cache) and reads the same seven streams: nothing decoded, nothing stored.
qint64 readSevenStreams(const QString& path)
{
    qint64 bytes = 0;
    GsfInput* input = openTableFileInput(path).input;
    if (!input)
        return 0;
    GError* error = nullptr;
    GsfInfile* root = gsf_infile_msole_new(input, &error);
    g_clear_error(&error);
    g_object_unref(input);
    if (!root)
        return 0;
    if (GsfInput* info = gsf_infile_child_by_name(root, "TableInfo")) {
        for (const char* name : kSeven) {
            if (GsfInput* s = gsf_infile_child_by_name(GSF_INFILE(info), name)) {
                const gsf_off_t size = gsf_input_size(s);
                QByteArray buffer(qsizetype(size), Qt::Uninitialized);
                if (size > 0 && gsf_input_read(s, size_t(size), reinterpret_cast<guint8*>(buffer.data())))
                    bytes += size;
                g_object_unref(s);
            }
        }
        g_object_unref(info);
    }
    g_object_unref(root);
    return bytes;
}

// What the pass does per file, without the catalogue.
qint64 readThroughTableInfoFile(const QString& path)
{
    const TableInfoFile file(path);
    if (!file.hasTableInfo())
        return 0;
    qint64 chars = 0;
    for (const char* name : kSeven)
        chars += file.readText(QLatin1String(name)).size();
    return chars;
}

void resetCatalogue(CatalogueDatabase& db)
{
    CatalogueSql::execute(db,
                          QStringLiteral("UPDATE Tables SET DisplayName = 'old', Author = NULL, RulesText = NULL, "
                                         "Version = NULL, Notes = NULL, Company = NULL, Year = NULL"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("tables"));
    QDir().mkpath(library);
    const QByteArray prefix = QFile::encodeName(library);
    g_libraryPrefix = prefix.constData();

    std::printf("Generating %d table files...\n", kTables);
    std::fflush(stdout);
    const QByteArray screenshot = test::pictureFile("JPEG", QSize(400, 300), QColor(30, 60, 140));
    const QByteArray image(16 * 1024, '\x5a');
    QStringList files;
    qint64 libraryBytes = 0;
    for (int i = 0; i < kTables; ++i) {
        const QString n = QString::number(i);
        test::TableFileWriter w = test::TableFileWriter::typicalTable();
        w.stream(QStringLiteral("GameStg/Image0"), image)
            .info(QStringLiteral("TableName"), QStringLiteral("Generated Table ") + n)
            .info(QStringLiteral("AuthorName"), QStringLiteral("Author ") + n)
            .info(QStringLiteral("TableBlurb"), QStringLiteral("A generated table for timing."))
            .info(QStringLiteral("TableRules"), QStringLiteral("Shoot the ramps.\r\n").repeated(40))
            .info(QStringLiteral("AuthorEmail"), QStringLiteral("author%1@example.org").arg(i))
            .info(QStringLiteral("ReleaseDate"), QStringLiteral("2024-01-01"))
            .info(QStringLiteral("TableVersion"), QStringLiteral("1.") + n)
            .info(QStringLiteral("AuthorWebSite"), QStringLiteral("www.example.org"))
            .info(QStringLiteral("TableDescription"), QStringLiteral("Description of table ") + n)
            .info(QStringLiteral("CompanyName"), QStringLiteral("Company ") + n)
            .info(QStringLiteral("CompanyYear"), QString::number(1970 + i % 50))
            .info(QStringLiteral("TableSaveRev"), QStringLiteral("12"))
            .screenshot(screenshot);
        const QString path = library + QStringLiteral("/table%1.vpt").arg(i, 4, 10, QLatin1Char('0'));
        const QByteArray bytes = w.bytes();
        libraryBytes += bytes.size();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        files.append(path);
    }

    CatalogueDatabase db;
    AppContext ctx;
    fillFixedTables(ctx);
    ctx.dataFolder = dir.path();
    ctx.catalogue = &db;
    if (!db.open(dir.filePath(QStringLiteral("pinball.mdb")), nullptr, true) || !createInstalledCatalogue(db)) {
        std::fprintf(stderr, "cannot make the catalogue\n");
        return 1;
    }
    applyUpgrade(db, pendingUpgrade(db), QDate::currentDate()); // a new catalogue: no row to date
    {
        Transaction t(db);
        for (const QString& f : std::as_const(files))
            CatalogueSql::execute(db, QStringLiteral("INSERT INTO Tables (DisplayName, FileName) VALUES ('old', ?)"),
                                  {f});
        t.commit();
    }
    std::printf("%d files, %.1f MB, catalogue of %d rows\n\n", kTables, double(libraryBytes) / 1e6, kTables);

    // Warm the page cache and the libraries once, untimed.
    for (const QString& f : std::as_const(files))
        readSevenStreams(f);

    // Each round times the baseline and the passes back to back; the medians
    // (and the median of the rounds' ratios) hold up on a busy machine.
    std::vector<double> baseline, readerAlone, firstPass, repeatPass, ratio, repeatRatio;
    long opensFirst = 0;
    int changedFirst = 0;
    int changedRepeat = -1;
    for (int r = 0; r < kRepeats; ++r) {
        QElapsedTimer t;
        t.start();
        qint64 read = 0;
        for (const QString& f : std::as_const(files))
            read += readSevenStreams(f);
        baseline.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (read == 0)
            return 1;

        t.restart();
        for (const QString& f : std::as_const(files))
            read += readThroughTableInfoFile(f);
        readerAlone.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);

        resetCatalogue(db);
        g_tableOpens = 0;
        t.restart();
        changedFirst = updateFromTableFiles(ctx, {}, nullptr);
        firstPass.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        opensFirst = g_tableOpens;

        t.restart();
        changedRepeat = updateFromTableFiles(ctx, {}, nullptr);
        repeatPass.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        ratio.push_back(firstPass.back() / baseline.back());
        repeatRatio.push_back(repeatPass.back() / baseline.back());
    }
    if (changedFirst != kTables || changedRepeat != 0) {
        std::fprintf(stderr, "unexpected rows changed: %d, then %d\n", changedFirst, changedRepeat);
        return 1;
    }

    std::printf("medians of %d rounds\n", kRepeats);
    std::printf("baseline: open + read the seven streams %8.1f ms  (%.3f ms per file)\n", median(baseline),
                median(baseline) / kTables);
    std::printf("reader alone: open, test, seven texts   %8.1f ms\n", median(readerAlone));
    std::printf("bulk update, %d rows changed          %8.1f ms  (%.3f ms per row)\n", changedFirst, median(firstPass),
                median(firstPass) / kTables);
    std::printf("bulk update again, 0 rows changed       %8.1f ms\n", median(repeatPass));
    std::printf("ratio bulk update / baseline            %8.2f  (goal <= 1.50; rounds %.2f-%.2f)\n", median(ratio),
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
    std::printf("ratio second run / baseline             %8.2f\n", median(repeatRatio));
    std::printf("file opens per row                      %8.2f  (goal <= 1)\n", double(opensFirst) / kTables);
    return 0;
}
