// The VPLauncher import of a 5,000-line vpLauncher.dat into a 5,000-table
// catalogue (half the lines match by CRC, a quarter by name, a quarter nothing),
// beside the same lookups and updates issued as plain prepared SQLite statements
// in one transaction. Prints both times and their ratio.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/schema.h"
#include "import/vplauncherimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace ludora;

namespace {

constexpr int kTables = 5000;
constexpr int kLines = 5000;
constexpr int kTrials = 7;

QString crcOf(int i)
{
    return QString::number(0x9E3779B1u * unsigned(i + 1), 16).toUpper();
}

bool makeCatalogue(const QString& path)
{
    CatalogueDatabase db;
    if (!db.open(path, nullptr, true) || !createInstalledCatalogue(db))
        return false;
    applyUpgrade(db, pendingUpgrade(db), QDate::currentDate()); // a new catalogue: no row to date
    Transaction t(db);
    for (int i = 0; i < kTables; ++i) {
        const QString name = QStringLiteral("Table %1").arg(i, 5, 10, QLatin1Char('0'));
        if (!CatalogueSql::execute(db,
                                   QStringLiteral("INSERT INTO Tables (DisplayName, FileName, CRC, DateAdded, Author)"
                                                  " VALUES (?, ?, ?, ?, ?)"),
                                   {name, QString(QStringLiteral("/pins/") + name + QStringLiteral(".vpt")), crcOf(i),
                                    QStringLiteral("2024-01-%1 10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                    QStringLiteral("old")}))
            return false;
    }
    return t.commit();
}

bool makeDatFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&f);
    for (int i = 0; i < kLines; ++i) {
        QString name = QStringLiteral("Table %1").arg(i, 5, 10, QLatin1Char('0'));
        QString crc;
        if (i < kLines / 2) { // by CRC, in the file's various spellings
            crc = crcOf(i);
            if (i % 3 == 0)
                crc = QLatin1Char('$') + crc;
            else if (i % 3 == 1)
                crc = crc.toLower();
        } else if (i < kLines * 3 / 4) { // by name: the CRC is stale
            crc = QStringLiteral("$0") + crcOf(i);
        } else { // nothing
            crc = QStringLiteral("$0") + crcOf(i);
            name = QStringLiteral("Unknown ") + name;
        }
        out << name << "\\1." << (i % 10) << '\\' << crc << "\\Author " << i << "\\19" << (70 + i % 30) << '\\'
            << (i % 2 ? "Williams" : "-") << '\\' << (i % 4 ? "VPinMame" : "EM") << "\r\n";
    }
    return true;
}

void removeCatalogue(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

bool copyCatalogue(const QString& from, const QString& to)
{
    removeCatalogue(to);
    return QFile::copy(from, to);
}

// What every update of a run wrote, to check that both runs did the same.
QString fingerprint(const QString& path)
{
    CatalogueDatabase db;
    if (!db.open(path))
        return {};
    const auto rows = CatalogueSql::query(
        db,
        QStringLiteral("SELECT count(*), group_concat(ID || Version || Author || Year || Company || PinMame, ',')"
                       " FROM (SELECT * FROM Tables WHERE Author <> 'old' ORDER BY ID)"));
    return rows ? rows->value(0, 0).toString() + QLatin1Char(':') + QString::number(qHash(rows->value(0, 1).toString()))
                : QString();
}

double ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double runLudora(const QString& catalogue, const QString& datFile, int* updated)
{
    CatalogueDatabase db;
    if (!db.open(catalogue))
        return -1;
    const auto start = std::chrono::steady_clock::now();
    const DatImportResult r = importDatFile(db, datFile);
    const auto end = std::chrono::steady_clock::now();
    *updated = r.ok() ? r.updated : -1;
    return ms(end - start);
}

// The baseline: the same statements straight on SQLite, the file read with the
// standard library.
double runBaseline(const QString& catalogue, const QString& datFile, int* updated)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(catalogue.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);

    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* findCrc = nullptr;
    sqlite3_stmt* findName = nullptr;
    sqlite3_stmt* updCrc = nullptr;
    sqlite3_stmt* updName = nullptr;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "SELECT 1 FROM Tables WHERE CRC = ? LIMIT 1", -1, &findCrc, nullptr);
    sqlite3_prepare_v2(db, "SELECT 1 FROM Tables WHERE DisplayName = ? LIMIT 1", -1, &findName, nullptr);
    const char* set = "UPDATE Tables SET Version = ?, Author = ?, Year = ?, Company = ?, PinMame = ? WHERE ";
    sqlite3_prepare_v2(db, (std::string(set) + "CRC = ?").c_str(), -1, &updCrc, nullptr);
    sqlite3_prepare_v2(db, (std::string(set) + "DisplayName = ?").c_str(), -1, &updName, nullptr);

    int count = 0;
    std::ifstream in(datFile.toStdString(), std::ios::binary);
    std::string line;
    std::vector<std::string> f;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        f.clear();
        size_t from = 0;
        for (;;) {
            const size_t cut = line.find('\\', from);
            f.push_back(line.substr(from, cut == std::string::npos ? std::string::npos : cut - from));
            if (cut == std::string::npos || f.size() == 7)
                break;
            from = cut + 1;
        }
        if (f.size() < 7)
            continue;
        const std::string crc = !f[2].empty() && f[2][0] == '$' ? f[2].substr(1) : f[2];
        const std::string& company = f[5] == "-" ? f[6] : f[5];
        const int pinMame = f[6] == "VPinMame" ? 1 : 0;

        sqlite3_bind_text(findCrc, 1, crc.data(), int(crc.size()), SQLITE_STATIC);
        const bool byCrc = sqlite3_step(findCrc) == SQLITE_ROW;
        sqlite3_reset(findCrc);
        bool byName = false;
        if (!byCrc) {
            sqlite3_bind_text(findName, 1, f[0].data(), int(f[0].size()), SQLITE_STATIC);
            byName = sqlite3_step(findName) == SQLITE_ROW;
            sqlite3_reset(findName);
        }
        if (!byCrc && !byName)
            continue;
        sqlite3_stmt* u = byCrc ? updCrc : updName;
        const std::string& key = byCrc ? crc : f[0];
        sqlite3_bind_text(u, 1, f[1].data(), int(f[1].size()), SQLITE_STATIC);
        sqlite3_bind_text(u, 2, f[3].data(), int(f[3].size()), SQLITE_STATIC);
        sqlite3_bind_text(u, 3, f[4].data(), int(f[4].size()), SQLITE_STATIC);
        sqlite3_bind_text(u, 4, company.data(), int(company.size()), SQLITE_STATIC);
        sqlite3_bind_int(u, 5, pinMame);
        sqlite3_bind_text(u, 6, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_step(u);
        sqlite3_reset(u);
        ++count;
    }
    for (sqlite3_stmt* s : {findCrc, findName, updCrc, updName})
        sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const auto end = std::chrono::steady_clock::now();
    sqlite3_close(db);
    *updated = count;
    return ms(end - start);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ludora-bench-import-XXXXXX"));
    const QString master = dir.filePath(QStringLiteral("master.mdb"));
    const QString work = dir.filePath(QStringLiteral("pinball.mdb"));
    const QString datFile = dir.filePath(QStringLiteral("vpLauncher.dat"));
    if (!makeCatalogue(master) || !makeDatFile(datFile)) {
        std::fprintf(stderr, "could not write the test data in %s\n", qPrintable(dir.path()));
        return 1;
    }

    std::vector<double> ludora;
    std::vector<double> baseline;
    int updatedLudora = 0;
    int updatedBaseline = 0;
    QString printLudora;
    QString printBaseline;
    for (int trial = 0; trial < kTrials; ++trial) {
        if (!copyCatalogue(master, work))
            return 1;
        ludora.push_back(runLudora(work, datFile, &updatedLudora));
        printLudora = fingerprint(work);
        if (!copyCatalogue(master, work))
            return 1;
        baseline.push_back(runBaseline(work, datFile, &updatedBaseline));
        printBaseline = fingerprint(work);
    }
    if (updatedLudora != kLines * 3 / 4 || updatedBaseline != updatedLudora || printLudora != printBaseline) {
        std::fprintf(stderr, "the runs differ: ludora %d updated (%s), baseline %d updated (%s)\n", updatedLudora,
                     qPrintable(printLudora), updatedBaseline, qPrintable(printBaseline));
        return 1;
    }

    const double l = median(ludora);
    const double b = median(baseline);
    std::printf("VPLauncher import: %d lines against %d tables (%d updated: %d by CRC, %d by name; %d unmatched)\n",
                kLines, kTables, updatedLudora, kLines / 2, kLines / 4, kLines / 4);
    std::printf("  ludora importDatFile           %8.2f ms (median of %d)\n", l, kTrials);
    std::printf("  plain prepared SQLite baseline %8.2f ms (median of %d)\n", b, kTrials);
    std::printf("  ratio ludora / baseline        %8.2f (goal: at most 1.5)\n", l / b);
    return 0;
}
