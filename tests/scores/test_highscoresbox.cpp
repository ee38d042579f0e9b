// The details panel's High Scores page: read off the interface thread, shown with the
// locale's digit grouping, read again when the game's .nv file is written (a play
// ended), and the one-line reasons when there are none.

#include "standalone/gamedatabuilder.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "scores/nvmaplibrary.h"
#include "scores/ui/highscoresbox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace ludora;
using namespace ludora::test;

namespace {

QByteArray realNv(const QString& rom)
{
    QFile f(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/scores/data/") + rom + QStringLiteral(".nv"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList rowsOf(const QTableWidget* t)
{
    QStringList rows;
    for (int r = 0; r < t->rowCount(); ++r)
        rows << t->item(r, 0)->text() + QLatin1Char('|') + t->item(r, 1)->text() + QLatin1Char('|')
                + t->item(r, 2)->text();
    return rows;
}

} // namespace

class TestHighScoresBox : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("LUDORA_SHARE_DIR", LUDORA_TEST_SOURCE_DIR "/../resources");
    }

    void showsAndRefreshesAfterAPlay()
    {
        TestEnvironment env;
        const QString table = env.path(QStringLiteral("tables/Twilight Zone.vpx"));
        QDir().mkpath(env.path(QStringLiteral("tables")));
        QVERIFY(writeTable(table, gameDataWith("Const cGameName = \"tz_92\"\r\nLoadVPM \"1\", \"WPC.VBS\", 3\r\n")));
        const QString nv = env.path(QStringLiteral("tables/pinmame/nvram/tz_92.nv"));
        QByteArray bytes = realNv(QStringLiteral("tz_92"));
        QVERIFY(writeFile(nv, bytes));

        HighScoresBox box(env.ctx);
        QSignalSpy filled(&box, &HighScoresBox::filled);
        box.showTable(table);
        QVERIFY(box.isLoading());
        QVERIFY(filled.wait(10000));
        QCOMPARE(box.lblScoresState->text(), QStringLiteral("ROM tz_92"));
        QCOMPARE(rowsOf(box.tblHighScores),
                 (QStringList{QStringLiteral("GC|NIK|750,000,000"), QStringLiteral("1st|DAD|700,000,000"),
                              QStringLiteral("2nd|PML|650,000,000"), QStringLiteral("3rd|J K|600,000,000"),
                              QStringLiteral("4th|C G|550,000,000")}));
        QCOMPARE(rowsOf(box.tblChampions), QStringList{QStringLiteral("Lost in the Zone Champion|TEX|300,000,000")});

        // A game ends: PinMAME writes the file again with a new grand champion's initials.
        const auto lookup =
            NvMapLibrary::forFolder(NvMapLibrary::findFolder(env.ctx.dataFolder)).mapFor(QStringLiteral("tz_92"));
        QVERIFY2(lookup.map, qPrintable(lookup.error));
        const qsizetype at = qsizetype(lookup.map->highScores.at(0).initials->addresses.first());
        bytes[at] = 'Z';
        filled.clear();
        QVERIFY(writeFile(nv, bytes));
        QVERIFY(filled.wait(10000));
        QCOMPARE(box.tblHighScores->item(0, 1)->text(), QStringLiteral("ZIK"));
        QVERIFY(box.lblScoresState->text().contains(QLatin1String("bad checksum")));
    }

    void reasons()
    {
        TestEnvironment env;
        const QString table = env.path(QStringLiteral("t.vpx"));
        QVERIFY(writeTable(table, gameDataWith("Sub Table1_Init\r\nEnd Sub\r\n")));
        HighScoresBox box(env.ctx);
        QSignalSpy filled(&box, &HighScoresBox::filled);
        box.showTable(table);
        QVERIFY(filled.wait(10000));
        QCOMPARE(box.lblScoresState->text(), QStringLiteral("no ROM"));
        QVERIFY(box.tblHighScores->isHidden());
        box.clearTable();
        QVERIFY(box.lblScoresState->text().isEmpty());
    }
};

LUDORA_TEST_MAIN(TestHighScoresBox)
#include "test_highscoresbox.moc"
