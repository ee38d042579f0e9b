// The simulator's own store of saved values: a VPReg.stg written here with the
// compound-file builder (a storage per set, a stream per value, UTF-16LE text),
// and the standalone build's VPReg.ini; the high scores found among the values.

#include "support/compoundfilebuilder.h"
#include "support/testmain.h"
#include "scores/vpreg.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ludora;
using namespace ludora::test;

namespace {

QByteArray utf16(const QString& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return f.fileName();
}

using Values = QList<QPair<QString, QString>>;

} // namespace

class TestVpReg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storageFile()
    {
        CompoundFileBuilder b;
        const int other = b.addStorage(0, QStringLiteral("OtherTable"));
        b.addStream(other, QStringLiteral("HighScore1"), utf16(QStringLiteral("999")));
        const int set = b.addStorage(0, QStringLiteral("TripleStrike"));
        b.addStream(set, QStringLiteral("HighScore1"), utf16(QStringLiteral("125000")));
        b.addStream(set, QStringLiteral("HighScore1Name"), utf16(QStringLiteral("ABC")));
        b.addStream(set, QStringLiteral("HighScore2"), utf16(QStringLiteral("98000")));
        b.addStream(set, QStringLiteral("HighScore2Name"), utf16(QStringLiteral("XYZ")));
        b.addStream(set, QStringLiteral("Credits"), utf16(QStringLiteral("3")));
        QTemporaryDir dir;
        const QString path = write(dir, QStringLiteral("VPReg.stg"), b.bytes());

        const SavedValues saved = readVpRegStg(path, QStringLiteral("TripleStrike"));
        QVERIFY2(saved.error.isEmpty(), qPrintable(saved.error));
        QVERIFY(saved.found);
        QCOMPARE(saved.values.size(), 5);
        const QList<ScoreLine> lines = scoresFromSavedValues(saved.values);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(*lines[0].score, quint64(125000));
        QCOMPARE(*lines[0].initials, QStringLiteral("ABC"));
        QCOMPARE(*lines[1].score, quint64(98000));
        QCOMPARE(*lines[1].initials, QStringLiteral("XYZ"));

        QVERIFY(!readVpRegStg(path, QStringLiteral("Missing")).found);
        // Not a compound file, and not a file at all.
        const QString junk = write(dir, QStringLiteral("junk.stg"), QByteArray(4096, 'x'));
        QCOMPARE(readVpRegStg(junk, QStringLiteral("TripleStrike")).error, QStringLiteral("not a compound file"));
        QCOMPARE(readVpRegStg(dir.path(), QStringLiteral("TripleStrike")).error, QStringLiteral("not a regular file"));
    }

    void iniFile()
    {
        QTemporaryDir dir;
        const QString path = write(dir, QStringLiteral("VPReg.ini"),
                                   "[Other]\nHighScore=5\n\n[Spanish Eyes]\nHighScore = 431000\nHSName=JOE\n");
        const SavedValues saved = readVpRegIni(path, QStringLiteral("spanish eyes"));
        QVERIFY(saved.found);
        const QList<ScoreLine> lines = scoresFromSavedValues(saved.values);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(*lines[0].score, quint64(431000));
        QCOMPARE(*lines[0].initials, QStringLiteral("JOE"));
    }

    // The names scripts use, ranked by their number; numbers as VBScript prints them.
    void savedScores_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QStringList>("expected"); // "initials score" per line
        QTest::newRow("numbered, out of order") << Values{{QStringLiteral("HighScore2"), QStringLiteral("200")},
                                                          {QStringLiteral("HighScore1"), QStringLiteral("300")}}
                                                << QStringList{QStringLiteral("- 300"), QStringLiteral("- 200")};
        QTest::newRow("HSScore and HSName") << Values{{QStringLiteral("HSScore1"), QStringLiteral("1.2345E+07")},
                                                      {QStringLiteral("HSName1"), QStringLiteral("AAA")}}
                                            << QStringList{QStringLiteral("AAA 12345000")};
        QTest::newRow("single hiscore") << Values{{QStringLiteral("Hiscore"), QStringLiteral("4200")}}
                                        << QStringList{QStringLiteral("- 4200")};
        QTest::newRow("not numbers") << Values{{QStringLiteral("HighScore1"), QStringLiteral("lots")}} << QStringList();
        QTest::newRow("nothing of scores")
            << Values{{QStringLiteral("Options"), QStringLiteral("12")}} << QStringList();
    }

    void savedScores()
    {
        QFETCH(Values, values);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const ScoreLine& l : scoresFromSavedValues(values))
            got << l.initials.value_or(QStringLiteral("-")) + QLatin1Char(' ') + QString::number(*l.score);
        QCOMPARE(got, expected);
    }
};

LUDORA_TEST_MAIN(TestVpReg)
#include "test_vpreg.moc"
