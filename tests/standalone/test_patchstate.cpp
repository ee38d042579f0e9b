// The patch state of a table: its script against the list, and the sidecar
// the simulator would play instead (found by table name, else by folder name).

#include "gamedatabuilder.h"
#include "standalone/patchstate.h"
#include "standalone/tablecheck.h"
#include "standalone/simulatorfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ludora;
using namespace ludora::test;

Q_DECLARE_METATYPE(ludora::PatchState)
Q_DECLARE_METATYPE(ludora::SidecarKind)

namespace {

// Two real listed scripts: A (0d6d2cb54edd) and B (9ace5be6eec0), each with its patch.
QByteArray scriptA()
{
    return sampleScript(QStringLiteral("0d6d2cb54edd.vbs.original"));
}
QByteArray patchA()
{
    return sampleScript(QStringLiteral("0d6d2cb54edd.vbs"));
}
QByteArray patchB()
{
    return sampleScript(QStringLiteral("9ace5be6eec0.vbs"));
}
QByteArray scriptB()
{
    return sampleScript(QStringLiteral("9ace5be6eec0.vbs.original"));
}

PatchList sampleList()
{
    return PatchList::load(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/standalone/data/hashes.json"));
}

} // namespace

class TestPatchState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fourStates_data()
    {
        QTest::addColumn<QByteArray>("script"); // in the table
        QTest::addColumn<QString>("sidecarName"); // "" none, "table" <table>.vbs, "folder" <folder>.vbs
        QTest::addColumn<QByteArray>("sidecar");
        QTest::addColumn<PatchState>("state");
        QTest::addColumn<SidecarKind>("kind");
        const QByteArray unlisted("Sub Table1_Init\r\n  x = 1\r\nEnd Sub\r\nSub Go\r\n  y = 2\r\nEnd Sub\r\n");
        QTest::newRow("none") << unlisted << QString() << QByteArray() << PatchState::None << SidecarKind::None;
        QTest::newRow("needs-patch") << scriptA() << QString() << QByteArray() << PatchState::NeedsPatch
                                     << SidecarKind::None;
        QByteArray crOnly = scriptA();
        crOnly.replace("\r\n", "\r");
        QTest::newRow("needs-patch, CR-only in the table")
            << crOnly << QString() << QByteArray() << PatchState::NeedsPatch << SidecarKind::None;
        QTest::newRow("patched") << scriptA() << QStringLiteral("table") << patchA() << PatchState::Patched
                                 << SidecarKind::ThisTablesPatch;
        QTest::newRow("patched, by folder name")
            << scriptA() << QStringLiteral("folder") << patchA() << PatchState::Patched << SidecarKind::ThisTablesPatch;
        QByteArray lfPatch = patchA();
        lfPatch.replace("\r\n", "\n");
        QTest::newRow("patched, LF line ends")
            << scriptA() << QStringLiteral("table") << lfPatch << PatchState::Patched << SidecarKind::ThisTablesPatch;
        QTest::newRow("another table's patch") << scriptA() << QStringLiteral("table") << patchB()
                                               << PatchState::OtherSidecar << SidecarKind::AnotherTablesPatch;
        QTest::newRow("another listed table's script") << scriptA() << QStringLiteral("folder") << scriptB()
                                                       << PatchState::OtherSidecar << SidecarKind::AnotherTablesScript;
        QByteArray older = patchA();
        older.replace("End Sub", "End Sub ' older fix");
        QTest::newRow("an older patch") << scriptA() << QStringLiteral("table") << older << PatchState::OtherSidecar
                                        << SidecarKind::OlderPatch;
        QByteArray edited = unlisted + "Sub Extra\r\nEnd Sub\r\n";
        QTest::newRow("own script edited") << unlisted << QStringLiteral("table") << edited << PatchState::OtherSidecar
                                           << SidecarKind::OwnScriptEdited;
        QTest::newRow("own script, unpatched copy") << scriptA() << QStringLiteral("table") << scriptA()
                                                    << PatchState::OtherSidecar << SidecarKind::OwnScriptCopy;
        QTest::newRow("another table's unlisted script")
            << unlisted << QStringLiteral("table") << QByteArray("Dim a\r\nDim b\r\nDim c\r\n")
            << PatchState::OtherSidecar << SidecarKind::AnotherTablesScript;
    }

    void fourStates()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, sidecarName);
        QFETCH(QByteArray, sidecar);
        QFETCH(PatchState, state);
        QFETCH(SidecarKind, kind);
        QVERIFY(!script.isEmpty());
        const PatchList list = sampleList();
        QVERIFY(!list.isEmpty());
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Heavy Metal (Rowamet 1981)"));
        QVERIFY(QDir().mkpath(folder));
        const QString table = folder + QStringLiteral("/HM v1.1.vpx");
        QVERIFY(writeTable(table, gameDataWith(script)));
        if (!sidecarName.isEmpty()) {
            const QString path = sidecarName == QLatin1String("table")
                ? folder + QStringLiteral("/HM v1.1.vbs")
                : folder + QStringLiteral("/Heavy Metal (Rowamet 1981).vbs");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(sidecar);
        }
        const TableScript s = readTableScript(table);
        QCOMPARE(s.state, TableScript::State::Read);
        const QString used = companionFile(table, QStringLiteral(".vbs"));
        QCOMPARE(used.isEmpty(), sidecarName.isEmpty());
        int reads = 0;
        const PatchVerdict v = judgePatch(
            s.state, scriptHashes(s.bytes),
            [&] {
                ++reads;
                return s.bytes;
            },
            used, used.isEmpty() ? std::nullopt : readSidecar(used), list);
        QCOMPARE(v.state, state);
        QCOMPARE(v.sidecarKind, kind);
        QVERIFY(!v.note.isEmpty());
        QVERIFY(reads <= 1);
        // The patch to install is known whenever the table's script is listed.
        QCOMPARE(v.patchUrl.isEmpty(), list.byOriginal(scriptHashes(s.bytes).crlf) == nullptr);
    }

    // Which sidecars keep a table from playing: an exact copy of the table's own
    // script plays as the script would, so only a listed one still needs its patch.
    void sidecarsThatPlay_data()
    {
        QTest::addColumn<SidecarKind>("kind");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("plays");
        QTest::newRow("own script edited") << SidecarKind::OwnScriptEdited << false << true;
        QTest::newRow("copy of an unlisted script") << SidecarKind::OwnScriptCopy << false << true;
        QTest::newRow("copy of a listed script") << SidecarKind::OwnScriptCopy << true << false;
        QTest::newRow("another table's patch") << SidecarKind::AnotherTablesPatch << true << false;
    }
    void sidecarsThatPlay()
    {
        QFETCH(SidecarKind, kind);
        QFETCH(bool, listed);
        QFETCH(bool, plays);
        TableReadiness r;
        r.scriptState = TableScript::State::Read;
        r.patch.state = PatchState::OtherSidecar;
        r.patch.sidecarKind = kind;
        if (listed)
            r.patch.patchUrl = QStringLiteral("https://example.org/patched.vbs");
        QCOMPARE(r.willPlay(), plays);
    }

    // Without a patch list no script can be said to be off it.
    void noListIsNotKnown()
    {
        const QByteArray script = "Sub Table1_Init\r\nEnd Sub\r\n";
        const PatchVerdict v =
            judgePatch(TableScript::State::Read, scriptHashes(script), nullptr, QString(), std::nullopt, PatchList());
        QCOMPARE(v.state, PatchState::Unknown);
        QVERIFY(v.note.contains(QStringLiteral("Update Patch List")));
        const PatchVerdict withSidecar = judgePatch(TableScript::State::Read, scriptHashes(script), nullptr,
                                                    QStringLiteral("/t/T.vbs"), QByteArray(script), PatchList());
        QCOMPARE(withSidecar.state, PatchState::Unknown);
    }

    void unreadableScripts()
    {
        const PatchList list = sampleList();
        const PatchVerdict noSidecar =
            judgePatch(TableScript::State::Protected, {}, nullptr, QString(), std::nullopt, list);
        QCOMPARE(noSidecar.state, PatchState::Unknown);
        QCOMPARE(
            judgePatch(TableScript::State::Unreadable, {}, nullptr, QStringLiteral("/x/t.vbs"), patchA(), list).state,
            PatchState::Patched);
        QCOMPARE(judgePatch(TableScript::State::Read, scriptHashes("x"), nullptr, QStringLiteral("/x/t.vbs"),
                            std::nullopt, list)
                     .sidecarKind,
                 SidecarKind::Unreadable);
    }

    void listRefusesWhatIsNoList()
    {
        QString why;
        QVERIFY(PatchList::parse("{\"a\": 1}", &why).isEmpty());
        QVERIFY(!why.isEmpty());
        QVERIFY(PatchList::parse("[{\"sha256\": \"zz\"}]", &why).isEmpty());
        QVERIFY(PatchList::load(QStringLiteral("/nonexistent/hashes.json"), &why).isEmpty());
        QVERIFY(why.contains(QLatin1String("missing")));
        const PatchList list = sampleList();
        QCOMPARE(list.size(), 8);
        QVERIFY(list.byOriginal(scriptHashes(scriptA()).crlf));
        QVERIFY(list.byPatched(scriptHashes(patchA()).crlf));
    }
};

LUDORA_TEST_MAIN(TestPatchState)
#include "test_patchstate.moc"
