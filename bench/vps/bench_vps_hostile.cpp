// Identification against small hostile VPS databases: each case is a database
// of at most 10 MB made to be slow to match (one name of a million words, many
// games beginning alike, one game with a great many releases or authors, many
// games sharing a word). `ludora identify --json` runs on a catalogue of 3,000
// tables whose names aim at the case, timed as a process with its peak memory,
// beside `ludora list --json` on the same catalogue (start-up and reading the
// rows). Goal per case: <= 1 s and <= 256 MB.
//
//   bench_vps_hostile [rows]

#include "support/measuredrun.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

using namespace ludora;
using namespace ludora::bench;

namespace {

struct HostileCase {
    const char* name;
    std::function<QByteArray()> database;
    std::function<QString(int)> rowName; // the file name of catalogue row i
};

QByteArray game(const QByteArray& id, const QByteArray& name, const QByteArray& releases = "[]")
{
    return "{\"id\":\"" + id + "\",\"name\":\"" + name
        + "\",\"manufacturer\":\"Bally\",\"year\":1990,\"tableFiles\":" + releases + "}";
}

QByteArray normalGames()
{
    QByteArray out;
    for (int i = 0; i < 50; ++i)
        out += game("n" + QByteArray::number(i), "Normal Table " + QByteArray::number(i)) + ',';
    return out;
}

QList<HostileCase> cases()
{
    QList<HostileCase> out;
    out.append(
        {"one name of 1,000,000 words",
         []() -> QByteArray {
             QByteArray words;
             words.reserve(7'600'000);
             for (int i = 0; i < 1'000'000; ++i)
                 words += "word" + QByteArray::number(i % 1000) + ' ';
             return "[" + normalGames() + game("big", words.trimmed()) + "]";
         },
         [](int i) { return QStringLiteral("word%1 word%2 (Bally 1990).vpx").arg(i % 1000).arg((i * 7) % 1000); }});
    out.append({"200,000 games beginning alike",
                []() -> QByteArray {
                    QByteArray all;
                    all.append('[');
                    for (int i = 0; i < 200'000; ++i)
                        all += "{\"id\":\"p" + QByteArray::number(i) + "\",\"name\":\"Abcd" + QByteArray::number(i)
                            + "\"},";
                    all.back() = ']';
                    return all;
                },
                [](int i) { return QStringLiteral("Abcdxyz%1 (Bally 1990).vpx").arg(i); }});
    out.append({"one game with 110,000 releases",
                []() -> QByteArray {
                    QByteArray releases = "[";
                    for (int i = 0; i < 110'000; ++i)
                        releases += "{\"id\":\"r" + QByteArray::number(i) + "\",\"authors\":[\"A"
                            + QByteArray::number(i) + "\"],\"version\":\"1." + QByteArray::number(i)
                            + "\",\"tableFormat\":\"VPX\"},";
                    releases.chop(1);
                    return "[" + normalGames() + game("many", "Many Releases", releases + "]") + "]";
                },
                [](int i) { return QStringLiteral("Many Releases (Bally 1990) A%1 1.%1.vpx").arg(i); }});
    out.append({"one release with 500,000 authors",
                []() -> QByteArray {
                    QByteArray authors = "[";
                    for (int i = 0; i < 500'000; ++i)
                        authors += "\"Au" + QByteArray::number(i) + "\",";
                    authors.chop(1);
                    return "[" + normalGames()
                        + game("crowd", "Crowded Release",
                               "[{\"id\":\"c1\",\"authors\":" + authors
                                   + "],\"version\":\"1.0\",\"tableFormat\":\"VPX\"}]")
                        + "]";
                },
                [](int i) { return QStringLiteral("Crowded Release (Bally 1990) Au%1 1.0.vpx").arg(i * 101); }});
    out.append({"100,000 games sharing the word 'pinball'",
                []() -> QByteArray {
                    QByteArray all;
                    all.append('[');
                    for (int i = 0; i < 100'000; ++i)
                        all += "{\"id\":\"w" + QByteArray::number(i) + "\",\"name\":\"Pinball " + QByteArray::number(i)
                            + "\"},";
                    all.back() = ']';
                    return all;
                },
                [](int i) { return QStringLiteral("Pinball %1.vpx").arg(i); }});
    out.append(
        {"one name of one 8 MB word",
         []() -> QByteArray { return "[" + normalGames() + game("long", QByteArray(8'000'000, 'x')) + "]"; },
         [](int i) {
             return QStringLiteral("%1 (Bally 1990).vpx").arg(QString(200, QLatin1Char('x')) + QString::number(i));
         }});
    return out;
}

bool writeCatalogue(const QString& dataFolder, const std::function<QString(int)>& rowName, int rows)
{
    QFile::remove(dataFolder + QStringLiteral("/pinball.mdb"));
    CatalogueDatabase cat;
    if (!cat.open(dataFolder + QStringLiteral("/pinball.mdb"), nullptr, true) || !createInstalledCatalogue(cat))
        return false;
    applyUpgrade(cat, pendingUpgrade(cat), QDate::currentDate());
    Transaction t(cat);
    for (int i = 0; i < rows; ++i) {
        const QString file = QStringLiteral("/tables/") + rowName(i);
        if (!CatalogueSql::execute(cat,
                                   QStringLiteral("INSERT INTO Tables (DisplayName, FileName, DateAdded)"
                                                  " VALUES (?, ?, '2024-02-01 00:00:00')"),
                                   {file.section(QLatin1Char('/'), -1).chopped(4), file}))
            return false;
    }
    return t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 3000;
    QTemporaryDir temp;
    const QString data = temp.path() + QStringLiteral("/data");
    QDir().mkpath(data);
    out << "identify against hostile VPS databases, " << rows << " catalogue rows each; goal <= 1 s, <= 256 MB\n\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("database"), -50)
               .arg(QStringLiteral("MB"), 5)
               .arg(QStringLiteral("identify s"), 10)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("list s"), 7)
               .arg(QStringLiteral("within goal"), 11);
    bool allWithin = true;
    for (const HostileCase& c : cases()) {
        const QByteArray json = c.database();
        const QString dbPath = temp.path() + QStringLiteral("/vpsdb.json");
        QFile f(dbPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(json) != json.size()) {
            out << "cannot write " << dbPath << Qt::endl;
            return 1;
        }
        f.close();
        if (!writeCatalogue(data, c.rowName, rows)) {
            out << "cannot write the catalogue" << Qt::endl;
            return 1;
        }
        const QStringList identify = {QStringLiteral("--data-dir"), data,
                                      QStringLiteral("identify"),   QStringLiteral("--json"),
                                      QStringLiteral("--vpsdb"),    dbPath};
        const QStringList list = {QStringLiteral("--data-dir"), data, QStringLiteral("list"), QStringLiteral("--json")};
        const MeasuredRun a = runMeasured(LUDORA_EXECUTABLE, identify);
        const MeasuredRun b = runMeasured(LUDORA_EXECUTABLE, list);
        const bool within = a.status == 0 && a.seconds <= 1.0 && a.peakMb <= 256;
        allWithin = allWithin && within;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(QString::fromLatin1(c.name), -50)
                   .arg(double(json.size()) / 1e6, 5, 'f', 1)
                   .arg(a.status == 0 ? QString::number(a.seconds, 'f', 3) : QStringLiteral("exit %1").arg(a.status),
                        10)
                   .arg(a.peakMb, 8, 'f', 1)
                   .arg(b.seconds, 7, 'f', 3)
                   .arg(within ? QStringLiteral("yes") : QStringLiteral("NO"), 11);
        out.flush();
    }
    return allWithin ? 0 : 1;
}
