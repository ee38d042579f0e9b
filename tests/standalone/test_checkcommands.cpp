// The check over the catalogue and its commands, in process: results kept per
// table so that an unchanged table is not read again, the JSON of `check
// --json`, `patch` against a local server (never replacing a sidecar unasked),
// `patches-update`, and the filter kinds' conditions.

#include "catalogue/readinessstatements.h"
#include "catalogue/cataloguesql.h"
#include "core/cli.h"
#include "gamedatabuilder.h"
#include "maintenance/scanhooks.h"
#include "launch/failureadvice.h"
#include "standalone/readinessadviser.h"
#include "standalone/readinessrun.h"
#include "standalone/standalonecommands.h"
#include "standalone/ui/checkjob.h"
#include "standalone/ui/standalonemenu.h"
#include "support/localhttpserver.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace ludora;
using namespace ludora::test;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Ran {
    int exit = -1;
    QString out, err;
};

Ran runCommand(AppContext& app, const QString& name, const QStringList& args, bool yes = false)
{
    CliRegistry registry;
    registerStandaloneCommands(registry);
    const CliCommand* command = registry.find(name);
    Ran r;
    if (!command)
        return r;
    QTextStream out(&r.out), err(&r.err);
    CliContext c{app, args, out, err};
    c.assumeYes = yes;
    c.interactive = false;
    r.exit = command->run(c);
    out.flush();
    err.flush();
    return r;
}

} // namespace

class TestCheckCommands : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    QByteArray m_script = sampleScript(QStringLiteral("0d6d2cb54edd.vbs.original"));
    QByteArray m_patch = sampleScript(QStringLiteral("0d6d2cb54edd.vbs"));

    // The sample list with the patch's address on the local server.
    void writeList(TestEnvironment& env)
    {
        QByteArray list = readAll(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/standalone/data/hashes.json"));
        const QJsonArray entries = QJsonDocument::fromJson(list).array();
        QJsonArray local;
        for (const QJsonValue& v : entries) {
            QJsonObject o = v.toObject();
            QJsonObject p = o.value(QStringLiteral("patched")).toObject();
            p.insert(QStringLiteral("url"),
                     m_server.url(QStringLiteral("/") + p.value(QStringLiteral("file")).toString()).toString());
            o.insert(QStringLiteral("patched"), p);
            local.append(o);
        }
        env.writeFile(QStringLiteral("hashes.json"), QJsonDocument(local).toJson());
    }

    qint64 addTable(TestEnvironment& env, const QString& relative, const QByteArray& script)
    {
        const QString path = env.path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!writeTable(path, gameDataWith(script)))
            return -1;
        return env.insertTable(
            {{QStringLiteral("DisplayName"), QFileInfo(path).completeBaseName()}, {QStringLiteral("FileName"), path}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        m_server.setFile(QStringLiteral("/0d6d2cb54edd.vbs"), m_patch, "text/plain");
        qputenv("HOME", QFile::encodeName(QDir::tempPath() + QStringLiteral("/ludora-standalone-test-home")));
    }

    void unchangedTablesAreNotReadAgain()
    {
        TestEnvironment env;
        writeList(env);
        const qint64 id = addTable(env, QStringLiteral("tables/HM/HM.vpx"), m_script);
        QVERIFY(id > 0);
        const QString list = patchListFileOf(env.ctx);
        ReadinessRunResult first = checkCatalogue(*env.db, list, {});
        QCOMPARE(first.tables.size(), 1);
        QVERIFY(first.tables[0].tableFileRead);
        QCOMPARE(first.tables[0].patch.state, PatchState::NeedsPatch);

        // The same size and time, other bytes: the kept result stands, so the file was not read.
        const QString path = env.path(QStringLiteral("tables/HM/HM.vpx"));
        struct stat st;
        QVERIFY(stat(QFile::encodeName(path).constData(), &st) == 0);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(qsizetype(st.st_size), 'x'));
        }
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        ReadinessRunResult again = checkCatalogue(*env.db, list, {});
        QVERIFY(!again.tables[0].tableFileRead);
        QCOMPARE(again.tables[0].scriptState, TableScript::State::Read);
        QCOMPARE(again.tables[0].patch.state, PatchState::NeedsPatch);

        // A new time: read again, and now it is no table.
        times[1].tv_sec += 10;
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        ReadinessRunResult changed = checkCatalogue(*env.db, list, {});
        QVERIFY(changed.tables[0].tableFileRead);
        QCOMPARE(changed.tables[0].scriptState, TableScript::State::Unreadable);
        QVERIFY(!changed.tables[0].willPlay());
        QVERIFY(tablesNotReady(*env.db).value().contains(id));
    }

    // The tables named are checked in the order named (on several threads),
    // an id of no table left out, and only they are kept.
    void namedTablesAreCheckedInTheirOrder()
    {
        TestEnvironment env;
        writeList(env);
        QList<qint64> ids;
        for (int i = 0; i < 40; ++i)
            ids.append(addTable(env, QStringLiteral("tables/T%1/T%1.vpx").arg(i), m_script));
        QVERIFY(!ids.contains(-1));
        const QList<qint64> asked{ids[7], ids[2], 999999, ids[39], ids[0]};
        const ReadinessRunResult run = checkCatalogue(*env.db, patchListFileOf(env.ctx), asked);
        QList<qint64> checked;
        for (const TableReadiness& r : run.tables)
            checked.append(r.id);
        QCOMPARE(checked, (QList<qint64>{ids[7], ids[2], ids[39], ids[0]}));
        QCOMPARE(run.tables[0].patch.state, PatchState::NeedsPatch);
        QCOMPARE(CatalogueSql::query(*env.db, QStringLiteral("SELECT count(*) FROM Readiness"))->value(0, 0).toInt(),
                 4);
    }

    void checkJsonAndPatch()
    {
        TestEnvironment env;
        writeList(env);
        const qint64 hm = addTable(env, QStringLiteral("tables/Heavy Metal/HM.vpx"), m_script);
        const qint64 plain = addTable(env, QStringLiteral("tables/Plain/Plain.vpx"), "Sub Table1_Init\r\nEnd Sub\r\n");
        env.writeFile(QStringLiteral("tables/Plain/Plain.directb2s"), "<B2S/>");
        // Identified as a VPS game: its ROM and backglass entries give the links.
        QVERIFY(
            CatalogueSql::execute(*env.db, QStringLiteral("UPDATE Tables SET VPSGameID = 'hm' WHERE ID = ?"), {hm}));
        env.writeFile(QStringLiteral("vpsdb.json"),
                      "[{\"id\": \"hm\", \"name\": \"Heavy Metal\", \"romFiles\": [{\"id\": \"r0\", \"version\": "
                      "\"other\", \"urls\": [{\"url\": \"https://example.org/other\"}]}, {\"id\": \"r1\", \"version\": "
                      "\"hvymetal\", \"urls\": [{\"url\": \"https://example.org/hm\"}]}], \"b2sFiles\": [{\"id\": "
                      "\"b1\", \"urls\": [{\"url\": \"https://example.org/b2s\"}]}]}]");
        const Ran check = runCommand(env.ctx, QStringLiteral("check"), {QStringLiteral("--json")});
        QCOMPARE(check.exit, 0);
        const QJsonArray rows = QJsonDocument::fromJson(check.out.toUtf8()).array();
        QCOMPARE(rows.size(), 2);
        const QJsonObject first = rows[0].toObject();
        QCOMPARE(first.value(QStringLiteral("ID")).toInteger(), hm);
        QCOMPARE(first[QStringLiteral("script")][QStringLiteral("state")].toString(), QStringLiteral("read"));
        QCOMPARE(first[QStringLiteral("script")][QStringLiteral("sha256")].toString().size(), 64);
        QVERIFY(first[QStringLiteral("script")][QStringLiteral("sidecar")].isNull());
        QCOMPARE(first[QStringLiteral("patch")][QStringLiteral("state")].toString(), QStringLiteral("needs-patch"));
        QVERIFY(first[QStringLiteral("patch")][QStringLiteral("url")].toString().startsWith(
            QLatin1String("http://127.0.0.1")));
        QCOMPARE(first[QStringLiteral("rom")][QStringLiteral("needed")].toBool(), true);
        QCOMPARE(first[QStringLiteral("rom")][QStringLiteral("names")].toArray(),
                 QJsonArray{QStringLiteral("hvymetal")});
        QCOMPARE(first[QStringLiteral("rom")][QStringLiteral("state")].toString(), QStringLiteral("missing"));
        QCOMPARE(first[QStringLiteral("vps")][QStringLiteral("roms")].toArray().first().toString(),
                 QStringLiteral("hvymetal: https://example.org/hm"));
        QCOMPARE(first[QStringLiteral("vps")][QStringLiteral("backglasses")].toArray(),
                 QJsonArray{QStringLiteral("https://example.org/b2s")});
        const QJsonObject second = rows[1].toObject();
        QVERIFY(!second.contains(QStringLiteral("vps")));
        QCOMPARE(second[QStringLiteral("patch")][QStringLiteral("state")].toString(), QStringLiteral("none"));
        QCOMPARE(second[QStringLiteral("rom")][QStringLiteral("state")].toString(), QStringLiteral("not-needed"));
        QVERIFY(second[QStringLiteral("backglass")][QStringLiteral("path")].toString().endsWith(
            QLatin1String("Plain.directb2s")));

        // The plain lines: ID, patch state, ROM, backglass.
        const Ran lines = runCommand(env.ctx, QStringLiteral("check"), {QString::number(plain)});
        QCOMPARE(lines.out.trimmed(), QStringLiteral("%1\tnone\tnot-needed\tbackglass yes").arg(plain));

        // patch: nothing without --yes; a sidecar by folder name is kept unless --overwrite.
        const QString sidecar = env.writeFile(QStringLiteral("tables/Heavy Metal/Heavy Metal.vbs"), "mine\r\n");
        QCOMPARE(runCommand(env.ctx, QStringLiteral("patch"), {QString::number(hm)}, true).exit, 1);
        QCOMPARE(readAll(sidecar), QByteArray("mine\r\n"));
        QCOMPARE(
            runCommand(env.ctx, QStringLiteral("patch"), {QString::number(hm), QStringLiteral("--overwrite")}).exit, 1);
        QCOMPARE(readAll(sidecar), QByteArray("mine\r\n"));
        const Ran patched =
            runCommand(env.ctx, QStringLiteral("patch"), {QString::number(hm), QStringLiteral("--overwrite")}, true);
        QCOMPARE(patched.exit, 0);
        QCOMPARE(readAll(sidecar), m_patch);
        QCOMPARE(readAll(sidecar + QStringLiteral(".orig")), QByteArray("mine\r\n"));
        const Ran after = runCommand(env.ctx, QStringLiteral("check"), {QString::number(hm)});
        QVERIFY2(after.out.contains(QLatin1String("\tpatched\t")), qPrintable(after.out));

        // Usage errors.
        QCOMPARE(runCommand(env.ctx, QStringLiteral("check"), {QStringLiteral("seven")}).exit, 2);
        const Ran unknown = runCommand(env.ctx, QStringLiteral("check"), {QStringLiteral("999")});
        QCOMPARE(unknown.exit, 1);
        QVERIFY2(unknown.err.contains(QStringLiteral("name no table")), qPrintable(unknown.err));
        QCOMPARE(runCommand(env.ctx, QStringLiteral("patch"), {}).exit, 2);
    }

    void patchesUpdate()
    {
        TestEnvironment env;
        const QByteArray list = readAll(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/standalone/data/hashes.json"));
        m_server.setFile(QStringLiteral("/hashes.json"), list);
        const QString url = m_server.url(QStringLiteral("/hashes.json")).toString();
        QCOMPARE(runCommand(env.ctx, QStringLiteral("patches-update"), {QStringLiteral("--url"), url}).exit, 0);
        QCOMPARE(readAll(env.path(QStringLiteral("hashes.json"))), list);
        // The PATCHES setting moves it.
        env.settings->write(QStringLiteral("PATCHES"), env.path(QStringLiteral("elsewhere/list.json")));
        QCOMPARE(runCommand(env.ctx, QStringLiteral("patches-update"), {QStringLiteral("--url"), url}).exit, 0);
        QCOMPARE(readAll(env.path(QStringLiteral("elsewhere/list.json"))), list);
        const Ran refused = runCommand(env.ctx, QStringLiteral("patches-update"),
                                       {QStringLiteral("--url"), QStringLiteral("http://example.com/x")});
        QCOMPARE(refused.exit, 1);
        QCOMPARE(readAll(env.path(QStringLiteral("elsewhere/list.json"))), list);
    }

    // A scan hands the rows it added to its hooks; the standalone one checks them.
    void aScanChecksWhatItAdds()
    {
        TestEnvironment env;
        writeList(env);
        const qint64 id = addTable(env, QStringLiteral("tables/HM/HM.vpx"), m_script);
        QCOMPARE(readinessOf(*env.db, id)->tableId, 0); // not checked yet
        installReadinessScanHook();
        runAddedTablesHooks(env.ctx, {id});
        const std::optional<ReadinessRow> row = readinessOf(*env.db, id);
        QCOMPARE(row->tableId, id);
        QCOMPARE(row->patchState, QStringLiteral("needs-patch"));
    }

    // In the window the added tables are checked by a job off the UI thread;
    // the row is there when the job says it has finished.
    void aScanInTheWindowChecksOffTheUiThread()
    {
        TestEnvironment env;
        writeList(env);
        const qint64 id = addTable(env, QStringLiteral("tables/HM/HM.vpx"), m_script);
        QWidget window;
        QMenu utilities;
        addStandaloneActions(env.ctx, &utilities, &window);
        runAddedTablesHooks(env.ctx, {id});
        auto* job = window.findChild<CheckJob*>();
        QVERIFY(job);
        QSignalSpy finished(job, &CheckJob::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(readinessOf(*env.db, id)->patchState, QStringLiteral("needs-patch"));
        installReadinessScanHook(); // the command's hook again, for the cases after this one
    }

    void filterConditionsSelectTheRows()
    {
        TestEnvironment env;
        writeList(env);
        const qint64 hm = addTable(env, QStringLiteral("tables/HM/HM.vpx"), m_script);
        const qint64 plain = addTable(env, QStringLiteral("tables/P/P.vpx"), "Sub Table1_Init\r\nEnd Sub\r\n");
        checkCatalogue(*env.db, patchListFileOf(env.ctx), {});
        const auto idsWhere = [&](ReadinessFilter f) {
            QList<qint64> ids;
            CatalogueSql::forEachRow(*env.db,
                                     QStringLiteral("SELECT ID FROM Tables WHERE ") + readinessFilterCondition(f)
                                         + QStringLiteral(" ORDER BY ID"),
                                     {}, [&](const CatalogueRow& q) {
                                         ids.append(q.value(0).toLongLong());
                                         return true;
                                     });
            return ids;
        };
        QCOMPARE(idsWhere(ReadinessFilter::NeedsPatch), QList<qint64>{hm});
        QCOMPARE(idsWhere(ReadinessFilter::RomMissing), QList<qint64>{hm});
        QCOMPARE(idsWhere(ReadinessFilter::NotReady), QList<qint64>{hm});
        Q_UNUSED(plain);
    }

    // After a failed start the message says what the check finds for that table:
    // the patch to install and the ROM to put in place; a table that will play
    // gets the general advice only.
    void aFailedStartIsAdvisedFromTheCheck()
    {
        TestEnvironment env;
        writeList(env);
        addTable(env, QStringLiteral("tables/HM/HM.vpx"), m_script);
        addTable(env, QStringLiteral("tables/P/P.vpx"), "Sub Table1_Init\r\nEnd Sub\r\n");
        installReadinessAdviser(patchListFileOf(env.ctx));
        StartOutcome failed;
        failed.failed = true;
        failed.reason = QStringLiteral("Script error at line 12");
        const QString advice = failureAdvice(env.path(QStringLiteral("tables/HM/HM.vpx")), failed);
        QVERIFY2(advice.contains(QStringLiteral("Install the standalone patch")), qPrintable(advice));
        QVERIFY2(advice.contains(QStringLiteral("hvymetal.zip")), qPrintable(advice));
        const QString plainAdvice = failureAdvice(env.path(QStringLiteral("tables/P/P.vpx")), failed);
        QVERIFY2(!plainAdvice.contains(QStringLiteral("Install the standalone patch")), qPrintable(plainAdvice));
        setFailureAdviser({});
    }
};

LUDORA_TEST_MAIN(TestCheckCommands)
#include "test_checkcommands.moc"
