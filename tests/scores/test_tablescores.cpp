// A table's scores found as the simulator keeps them: the ROM from the table's
// script, nvram/<rom>.nv under the PinMAME folders (the newest of several ROMs'),
// the saved values of a table without a ROM, the one-line reasons when there are
// none; and `ludora scores` on the catalogue's tables and on .nv files.

#include "standalone/gamedatabuilder.h"
#include "support/compoundfilebuilder.h"
#include "support/ludoraprocess.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "scores/nvmaplibrary.h"
#include "scores/tablescores.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace ludora;
using namespace ludora::test;

namespace {

const QString kResources = QStringLiteral(LUDORA_TEST_SOURCE_DIR "/../resources");

QByteArray realNv(const QString& rom)
{
    QFile f(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/scores/data/") + rom + QStringLiteral(".nv"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool setWritten(const QString& path, const QDateTime& when)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

QByteArray pinmameScript(const QByteArray& romLines)
{
    return "Option Explicit\r\n" + romLines
        + "\r\nLoadVPM \"01560000\", \"WPC.VBS\", 3.26\r\nSub Table1_Init\r\nEnd Sub\r\n";
}

QByteArray utf16(const QString& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

} // namespace

class TestTableScores : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    NvMapLibrary* m_maps = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // The user's own PinMAME folder and settings stay out of the tests.
        qputenv("HOME", m_home.path().toUtf8());
        m_maps = &NvMapLibrary::forFolder(kResources + QStringLiteral("/nvram-maps"));
    }

    void romTable()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("Twilight Zone.vpx"));
        QVERIFY(writeTable(table, gameDataWith(pinmameScript("Const cGameName = \"tz_92\""))));
        TableScores t = scoresOfTable(table, *m_maps);
        QCOMPARE(t.state, TableScores::State::NotPlayed);
        QCOMPARE(t.reason, QStringLiteral("not played yet"));

        QVERIFY(writeFile(dir.filePath(QStringLiteral("pinmame/nvram/tz_92.nv")), realNv(QStringLiteral("tz_92"))));
        t = scoresOfTable(table, *m_maps);
        QCOMPARE(t.state, TableScores::State::Scores);
        QCOMPARE(t.scores.rom, QStringLiteral("tz_92"));
        QCOMPARE(t.scores.highScores.size(), 5);
        QCOMPARE(*t.scores.highScores[0].initials, QStringLiteral("NIK"));
        QCOMPARE(*t.scores.highScores[0].score, quint64(750000000));
        QCOMPARE(t.scores.modeChampions.size(), 1);
    }

    // A script that starts PinMAME in a way of its own still has its .nv file read.
    void nvWithoutLoadVpm()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("Xenon.vpx"));
        QVERIFY(writeTable(table,
                           gameDataWith("Const cGameName = \"xenon\"\r\nExecuteGlobal GetTextFile(\"core.vbs\")\r\n")));
        QCOMPARE(scoresOfTable(table, *m_maps).reason, QStringLiteral("not played yet"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("pinmame/nvram/xenon.nv")), realNv(QStringLiteral("xenon"))));
        const TableScores t = scoresOfTable(table, *m_maps);
        QCOMPARE(t.state, TableScores::State::Scores);
        QCOMPARE(*t.scores.highScores.value(0).score, quint64(30400));
        QVERIFY(!t.scores.highScores.value(0).initials);
    }

    // A script that names several ROMs: the .nv file written last is read.
    void newestOfSeveralRoms()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("Medieval Madness.vpx"));
        QVERIFY(writeTable(
            table,
            gameDataWith(pinmameScript("Const cGameName = \"mm_109\"\r\nIf Option Then cGameName = \"mm_10\""))));
        const QString older = dir.filePath(QStringLiteral("pinmame/nvram/mm_109.nv"));
        const QString newer = dir.filePath(QStringLiteral("pinmame/nvram/mm_10.nv"));
        QVERIFY(writeFile(older, realNv(QStringLiteral("mm_109"))));
        QVERIFY(writeFile(newer, realNv(QStringLiteral("mm_10"))));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(setWritten(older, now.addDays(-2)));
        QVERIFY(setWritten(newer, now.addDays(-1)));
        QCOMPARE(scoresOfTable(table, *m_maps).scores.rom, QStringLiteral("mm_10"));
        QVERIFY(setWritten(older, now));
        QCOMPARE(scoresOfTable(table, *m_maps).scores.rom, QStringLiteral("mm_109"));
    }

    void reasons_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("withNv");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no ROM") << QByteArray("Sub Table1_Init\r\nEnd Sub\r\n") << false << "no ROM";
        QTest::newRow("no map, not played")
            << pinmameScript("Const cGameName = \"zzz_nomap\"") << false << "no map for zzz_nomap";
        QTest::newRow("no map, played") << pinmameScript("Const cGameName = \"zzz_nomap\"") << true
                                        << "no map for zzz_nomap";
        QTest::newRow("saved values of another table")
            << QByteArray("Const cGameName = \"Unsaved\"\r\n") << false << "not played yet";
    }

    void reasons()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, withNv);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("t.vpx"));
        QVERIFY(writeTable(table, gameDataWith(script)));
        if (withNv)
            QVERIFY(writeFile(dir.filePath(QStringLiteral("pinmame/nvram/zzz_nomap.nv")), QByteArray(300, '\0')));
        const TableScores t = scoresOfTable(table, *m_maps);
        QVERIFY(t.state != TableScores::State::Scores);
        QCOMPARE(t.reason, reason);
    }

    // A table without a ROM: the values its script saved under its cGameName in
    // the table folder's user/VPReg.stg.
    void savedValuesTable()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("Triple Strike.vpx"));
        QVERIFY(
            writeTable(table, gameDataWith("Const cGameName = \"TripleStrike\"\r\nSub Table1_Init\r\nEnd Sub\r\n")));
        CompoundFileBuilder b;
        const int set = b.addStorage(0, QStringLiteral("TripleStrike"));
        b.addStream(set, QStringLiteral("HighScore1"), utf16(QStringLiteral("431000")));
        b.addStream(set, QStringLiteral("HighScore1Name"), utf16(QStringLiteral("EMF")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("user")));
        QVERIFY(b.write(dir.filePath(QStringLiteral("user/VPReg.stg"))));
        const TableScores t = scoresOfTable(table, *m_maps);
        QCOMPARE(t.state, TableScores::State::Scores);
        QCOMPARE(t.scores.source, dir.filePath(QStringLiteral("user/VPReg.stg")));
        QCOMPARE(t.scores.highScores.size(), 1);
        QCOMPARE(*t.scores.highScores[0].score, quint64(431000));
        QCOMPARE(*t.scores.highScores[0].initials, QStringLiteral("EMF"));
    }

    // The program's command on catalogue rows and on files.
    void command()
    {
        TestEnvironment env;
        const QString table = env.path(QStringLiteral("tables/Twilight Zone.vpx"));
        QDir().mkpath(env.path(QStringLiteral("tables")));
        QVERIFY(writeTable(table, gameDataWith(pinmameScript("Const cGameName = \"tz_92\""))));
        QVERIFY(writeFile(env.path(QStringLiteral("tables/pinmame/nvram/tz_92.nv")), realNv(QStringLiteral("tz_92"))));
        const qint64 played = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Twilight Zone")}, {QStringLiteral("FileName"), table}});
        const qint64 none = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gone")},
                                             {QStringLiteral("FileName"), env.path(QStringLiteral("gone.vpx"))}});
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("LUDORA_SHARE_DIR"), kResources);
        extra.insert(QStringLiteral("HOME"), m_home.path());
        const QStringList data{QStringLiteral("--data-dir"), env.root()};

        LudoraRun r = runLudora(data
                                    + QStringList{QStringLiteral("scores"), QString::number(played),
                                                  QString::number(none), QStringLiteral("--json")},
                                extra);
        QCOMPARE(r.exitCode, 0);
        QJsonParseError error;
        const QJsonArray a = QJsonDocument::fromJson(r.out.toUtf8(), &error).array();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(r.out));
        QCOMPARE(a.size(), 2);
        const QJsonObject first = a.at(0).toObject();
        QCOMPARE(first.value(QLatin1String("ID")).toInteger(), played);
        QCOMPARE(first.value(QLatin1String("rom")).toString(), QStringLiteral("tz_92"));
        const QJsonObject gc = first.value(QLatin1String("high_scores")).toArray().at(0).toObject();
        QCOMPARE(gc.value(QLatin1String("label")).toString(), QStringLiteral("Grand Champion"));
        QCOMPARE(gc.value(QLatin1String("short_label")).toString(), QStringLiteral("GC"));
        QCOMPARE(gc.value(QLatin1String("initials")).toString(), QStringLiteral("NIK"));
        QCOMPARE(gc.value(QLatin1String("score")).toInteger(), 750000000);
        QVERIFY(a.at(1).toObject().contains(QLatin1String("error")));

        // --nv: one object; the ROM from the file's name or --rom.
        const QString nv = QStringLiteral(LUDORA_TEST_SOURCE_DIR "/scores/data/afm_113b-buyin.nv");
        r = runLudora(
            data + QStringList{QStringLiteral("scores"), QStringLiteral("--nv"), nv, QStringLiteral("--json")}, extra);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value(QLatin1String("error")).toString(),
                 QStringLiteral("no map for afm_113b-buyin"));
        r = runLudora(data
                          + QStringList{QStringLiteral("scores"), QStringLiteral("--nv"), nv, QStringLiteral("--rom"),
                                        QStringLiteral("afm_113b"), QStringLiteral("--json")},
                      extra);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QLatin1String("\"score\": 7500000000")), qPrintable(r.out));
        // The text form with the locale's grouping (the tests run in C.UTF-8).
        r = runLudora(data
                          + QStringList{QStringLiteral("scores"), QStringLiteral("--nv"), nv, QStringLiteral("--rom"),
                                        QStringLiteral("afm_113b")},
                      extra);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QLatin1String("Grand Champion")) && r.out.contains(QLatin1String("SLL")),
                 qPrintable(r.out));

        r = runLudora(data + QStringList{QStringLiteral("scores")}, extra);
        QCOMPARE(r.exitCode, 2);
        r = runLudora(data + QStringList{QStringLiteral("scores"), QStringLiteral("x1")}, extra);
        QCOMPARE(r.exitCode, 2);
    }
};

LUDORA_TEST_MAIN(TestTableScores)
#include "test_tablescores.moc"
