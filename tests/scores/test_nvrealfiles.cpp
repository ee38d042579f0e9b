// The 85 real .nv files of tests/scores/data, each beside the decoded content
// another project's test suite expects from the same maps (<rom>.nv.json): every
// file's high scores, in order, with label, initials and score exactly as expected.

#include "support/testmain.h"
#include "scores/nvfile.h"
#include "scores/nvmaplibrary.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ludora;

namespace {

QString dataDir()
{
    return QStringLiteral(LUDORA_TEST_SOURCE_DIR "/scores/data");
}

QString mapsDir()
{
    return QStringLiteral(LUDORA_TEST_SOURCE_DIR "/../resources/nvram-maps");
}

// A line as text, for a comparison that names what differs.
QString lineText(const QString& label, const QString& shortLabel, const std::optional<QString>& initials,
                 const QString& score)
{
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(label, shortLabel, initials ? QLatin1Char('"') + *initials + QLatin1Char('"') : QStringLiteral("-"),
             score);
}

} // namespace

class TestNvRealFiles : public QObject {
    Q_OBJECT
private:
    int m_exact = 0;
    int m_files = 0;

private Q_SLOTS:
    void highScoresAsExpected_data()
    {
        QTest::addColumn<QString>("nv");
        const QStringList files = QDir(dataDir()).entryList({QStringLiteral("*.nv")}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 85);
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << dataDir() + QLatin1Char('/') + f;
    }

    void highScoresAsExpected()
    {
        QFETCH(QString, nv);
        ++m_files;
        QFile expectedFile(nv + QStringLiteral(".json"));
        QVERIFY(expectedFile.open(QIODevice::ReadOnly));
        const QJsonObject expected = QJsonDocument::fromJson(expectedFile.readAll()).object();

        // A few files carry a variant after a dash (afm_113b-buyin.nv): the ROM is
        // the name before it when the full name has no map.
        NvMapLibrary& maps = NvMapLibrary::forFolder(mapsDir());
        QString rom = romOfNvFile(nv);
        if (maps.mapFor(rom).noMap)
            rom = rom.section(QLatin1Char('-'), 0, 0);
        const NvScores got = readNvFile(nv, rom, maps);
        QVERIFY2(got.ok(), qPrintable(got.error));

        QStringList want;
        for (const QJsonValue& v : expected.value(QLatin1String("high_scores")).toArray()) {
            const QJsonObject o = v.toObject();
            std::optional<QString> initials;
            if (o.contains(QLatin1String("initials")))
                initials = o.value(QLatin1String("initials")).toObject().value(QLatin1String("value")).toString();
            // Scores up to 2^53 are exact as JSON numbers; the files' are far below.
            const double score = o.value(QLatin1String("score")).toObject().value(QLatin1String("value")).toDouble();
            want << lineText(o.value(QLatin1String("label")).toString(),
                             o.value(QLatin1String("short_label")).toString(), initials,
                             QString::number(quint64(score)));
        }
        QStringList have;
        for (const ScoreLine& l : got.highScores)
            have << lineText(l.label, l.shortLabel, l.initials,
                             l.score ? QString::number(*l.score) : QStringLiteral("(") + l.problem + u')');
        QCOMPARE(have, want);
        ++m_exact;
    }

    void cleanupTestCase() { qInfo("%d of %d real .nv files decode exactly as expected", m_exact, m_files); }
};

LUDORA_TEST_MAIN(TestNvRealFiles)
#include "test_nvrealfiles.moc"
