// Installing a listed patch from a local server, and updating the list: the
// download rules, the check of the downloaded script, and never replacing a
// sidecar that is there unless asked (then kept as .orig).

#include "gamedatabuilder.h"
#include "standalone/patchinstall.h"
#include "standalone/scripthash.h"
#include "support/localhttpserver.h"
#include "support/testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ludora;
using namespace ludora::test;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestPatchInstall : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    QByteArray m_patch = sampleScript(QStringLiteral("0d6d2cb54edd.vbs"));

    PatchEntry entry() const
    {
        return {QString(), QString(), scriptHashes(m_patch).crlf, m_server.url(QStringLiteral("/p.vbs")).toString()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        QVERIFY(!m_patch.isEmpty());
        m_server.setFile(QStringLiteral("/p.vbs"), m_patch, "text/plain");
        m_server.setFile(QStringLiteral("/wrong.vbs"), "MsgBox \"not the patch\"\r\n", "text/plain");
    }

    void installsBesideTheTable()
    {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("HM.vpx"));
        writeAll(table, "t");
        const PatchInstallResult r = installPatch(table, entry(), false);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.sidecar, dir.filePath(QStringLiteral("HM.vbs")));
        QCOMPARE(readAll(r.sidecar), m_patch);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left
    }

    void neverReplacesASidecarUnasked()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Heavy Metal"));
        QVERIFY(QDir().mkpath(folder));
        const QString table = folder + QStringLiteral("/HM v2.vpx");
        writeAll(table, "t");
        // The sidecar by folder name is the one the simulator uses.
        const QString mine = folder + QStringLiteral("/Heavy Metal.vbs");
        writeAll(mine, "my own edit\r\n");
        const int hits = m_server.hits(QStringLiteral("/p.vbs"));
        const PatchInstallResult refused = installPatch(table, entry(), false);
        QVERIFY(!refused.ok);
        QCOMPARE(readAll(mine), QByteArray("my own edit\r\n"));
        QCOMPARE(m_server.hits(QStringLiteral("/p.vbs")), hits); // nothing even fetched
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/HM v2.vbs")));

        const PatchInstallResult replaced = installPatch(table, entry(), true);
        QVERIFY2(replaced.ok, qPrintable(replaced.message));
        QCOMPARE(replaced.sidecar, mine);
        QCOMPARE(readAll(mine), m_patch);
        QCOMPARE(replaced.keptAs, mine + QStringLiteral(".orig"));
        QCOMPARE(readAll(mine + QStringLiteral(".orig")), QByteArray("my own edit\r\n"));
        // Again: the first .orig stays, the second goes beside it.
        writeAll(mine, "second edit\r\n");
        const PatchInstallResult again = installPatch(table, entry(), true);
        QVERIFY(again.ok);
        QCOMPARE(readAll(mine + QStringLiteral(".orig")), QByteArray("my own edit\r\n"));
        QCOMPARE(readAll(mine + QStringLiteral(".orig.2")), QByteArray("second edit\r\n"));
    }

    void refusesWhatIsNotTheListedPatch_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("other bytes") << m_server.url(QStringLiteral("/wrong.vbs")).toString();
        QTest::newRow("not found") << m_server.url(QStringLiteral("/gone.vbs")).toString();
        QTest::newRow("plain http elsewhere") << QStringLiteral("http://example.com/p.vbs");
        QTest::newRow("file address") << QStringLiteral("file:///etc/passwd");
    }

    void refusesWhatIsNotTheListedPatch()
    {
        QFETCH(QString, url);
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("HM.vpx"));
        writeAll(table, "t");
        PatchEntry e = entry();
        e.patchedUrl = url;
        const PatchInstallResult r = installPatch(table, e, false);
        QVERIFY(!r.ok);
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("HM.vpx")});
    }

    void listUpdate()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("hashes.json"));
        const QByteArray list = readAll(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/standalone/data/hashes.json"));
        m_server.setFile(QStringLiteral("/hashes.json"), list);
        m_server.setFile(QStringLiteral("/broken.json"), "{\"not\": \"a list\"}");
        const auto url = [&](const char* p) { return m_server.url(QString::fromLatin1(p)); };

        QCOMPARE(updatePatchList(url("/hashes.json"), target).outcome, PatchListUpdateResult::Outcome::Updated);
        QCOMPARE(readAll(target), list);
        QCOMPARE(updatePatchList(url("/hashes.json"), target).outcome, PatchListUpdateResult::Outcome::Unchanged);
        // Failures keep the old copy as it was.
        for (const char* bad : {"/broken.json", "/missing.json"}) {
            const PatchListUpdateResult r = updatePatchList(url(bad), target);
            QCOMPARE(r.outcome, PatchListUpdateResult::Outcome::Failed);
            QVERIFY(r.message.contains(QLatin1String("old copy is kept")));
            QCOMPARE(readAll(target), list);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("hashes.json")});
    }
};

LUDORA_TEST_MAIN(TestPatchInstall)
#include "test_patchinstall.moc"
