#include "import/ui/frmimport.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace ludora;
using namespace ludora::test;

namespace {

qint64 addTable(TestEnvironment& env, const QString& name, const QString& crc, const QString& added)
{
    return env.insertTable({{QStringLiteral("DisplayName"), name},
                            {QStringLiteral("CRC"), crc},
                            {QStringLiteral("Author"), QStringLiteral("old")},
                            {QStringLiteral("DateAdded"), added}});
}

QString author(const TestEnvironment& env, qint64 id)
{
    return env.column(id, QStringLiteral("Author")).toString();
}

QString writeDat(TestEnvironment& env, const QByteArray& text)
{
    return env.writeFile(QStringLiteral("import/vpLauncher.dat"), text);
}

bool controlsEnabled(const frmImport& w)
{
    return w.optImport[0]->isEnabled() && w.optImport[1]->isEnabled() && w.Combo1->isEnabled()
        && w.cmdImport->isEnabled();
}

bool controlsDisabled(const frmImport& w)
{
    return !w.optImport[0]->isEnabled() && !w.optImport[1]->isEnabled() && !w.Combo1->isEnabled()
        && !w.cmdImport->isEnabled();
}

} // namespace

class TestFrmImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensReady()
    {
        TestEnvironment env;
        addTable(env, QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("2024-01-11 09:15:00"));
        addTable(env, QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("2023-12-24 00:00:00"));
        addTable(env, QStringLiteral("c"), QStringLiteral("3"), QStringLiteral("2024-01-11 20:00:00"));
        FakeMainWindow main;
        frmImport w(env.ctx, &main, main.mainWidget());
        QCOMPARE(w.windowTitle(), QStringLiteral("Import VPLauncher Data"));
        for (const char* name : {"optImport0", "optImport1", "Combo1", "cmdImport", "lblReading", "lblWriting"})
            QVERIFY2(w.findChild<QWidget*>(QLatin1String(name)), name);
        QCOMPARE(w.optImport[0]->text(), QStringLiteral("All Files"));
        QCOMPARE(w.optImport[1]->text(), QStringLiteral("Files added"));
        QCOMPARE(w.lblAfter->text(), QStringLiteral("AFTER"));
        QVERIFY(w.optImport[0]->isChecked());
        QCOMPARE(w.cmdImport->text(), QStringLiteral("Start"));
        QCOMPARE(w.Combo1->currentText(), QStringLiteral("Select a Date"));
        QStringList items;
        for (int i = 0; i < w.Combo1->count(); ++i)
            items << w.Combo1->itemText(i);
        QCOMPARE(items, (QStringList{QStringLiteral("12/24/2023"), QStringLiteral("1/11/2024")})); // one entry per day
        QVERIFY(controlsEnabled(w));
        QVERIFY(!w.isBusy());

        w.resize(w.sizeHint());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grab().save(QStringLiteral("/tmp/frmimport-ready.png"));
    }

    void importsAndDoneRebuildsTheTree()
    {
        TestEnvironment env;
        const qint64 a =
            addTable(env, QStringLiteral("Firepower"), QStringLiteral("1A2B"), QStringLiteral("2024-01-10"));
        const qint64 b = addTable(env, QStringLiteral("Gorgar"), QStringLiteral("99"), QStringLiteral("2024-01-10"));
        const QString file = writeDat(env,
                                      "Firepower\\1\\$1a2b\\Sam\\1980\\Williams\\VPinMame\r\n"
                                      "Gorgar\\1\\77\\Bob\\1979\\-\\EM\r\n"
                                      "Nothing\\1\\55\\X\\1979\\-\\EM\r\n");
        FakeMainWindow main;
        frmImport w(env.ctx, &main, main.mainWidget());
        w.show();
        env.prompts.answerFile(file);
        w.cmdImport_Click();

        LUDORA_VERIFY_PROMPTS(env.prompts);
        QCOMPARE(env.prompts.count(), 1);
        const ScriptedPrompts::Call& chooser = env.prompts.last();
        QCOMPARE(chooser.kind, ScriptedPrompts::Kind::OpenFile);
        QCOMPARE(chooser.title, QStringLiteral("Locate DAT File"));
        QCOMPARE(chooser.text, env.path(QStringLiteral("vpLauncher.dat")));
        QVERIFY2(chooser.filter.startsWith(QLatin1String("VPlauncher.DAT (VPlauncher.dat")),
                 qPrintable(chooser.filter));

        QCOMPARE(author(env, a), QStringLiteral("Sam"));
        QCOMPARE(author(env, b), QStringLiteral("Bob"));
        QCOMPARE(w.updatedCount(), 2);
        QCOMPARE(w.lblWriting->text(), QStringLiteral("Task Complete!"));
        QCOMPARE(w.lblReading->text(), QString());
        QCOMPARE(w.cmdImport->text(), QStringLiteral("Done"));
        QVERIFY(controlsEnabled(w));
        QCOMPARE(main.goClicks, 0);
        w.grab().save(QStringLiteral("/tmp/frmimport-done.png"));

        w.cmdImport_Click();
        QCOMPARE(main.goClicks, 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void nothingMatchedKeepsStart()
    {
        TestEnvironment env;
        const qint64 a =
            addTable(env, QStringLiteral("Firepower"), QStringLiteral("1A2B"), QStringLiteral("2024-01-10"));
        const QString file = writeDat(env, "Other\\1\\$001A2B\\Sam\\1980\\Williams\\VPinMame\n\nshort\\line\n");
        FakeMainWindow main;
        frmImport w(env.ctx, &main, main.mainWidget());
        w.show();
        env.prompts.answerFile(file);
        w.cmdImport_Click();
        QCOMPARE(author(env, a), QStringLiteral("old"));
        QCOMPARE(w.lblWriting->text(), QStringLiteral("Task Complete 0 records updated"));
        QCOMPARE(w.lblReading->text(), QStringLiteral("Reading: Other CRC: $001A2B"));
        QCOMPARE(w.lblSkipped->text(), QStringLiteral("Skipped: 2"));
        QCOMPARE(w.cmdImport->text(), QStringLiteral("Start"));
        QVERIFY(controlsEnabled(w));
        w.grab().save(QStringLiteral("/tmp/frmimport-nothing.png"));

        // Another run can start at once; closing refreshes nothing.
        env.prompts.answerFile(QString());
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.cmdImport_Click();
        QCOMPARE(env.prompts.last().text, QStringLiteral("The selected File is not a valid VPLauncher.dat file"));
        QVERIFY(w.close());
        QCOMPARE(main.goClicks, 0);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void filesAddedAfterADay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("picked from the list") << "1/10/2024";
        QTest::newRow("short year") << "1/10/24";
        QTest::newRow("iso") << "2024-01-10";
        QTest::newRow("long form") << "Wednesday, January 10, 2024";
    }
    void filesAddedAfterADay()
    {
        QFETCH(QString, typed);
        TestEnvironment env;
        const qint64 sameDay =
            addTable(env, QStringLiteral("A"), QStringLiteral("AA"), QStringLiteral("2024-01-10 21:00:00"));
        const qint64 dayStart =
            addTable(env, QStringLiteral("B"), QStringLiteral("AA"), QStringLiteral("2024-01-10 00:00:00"));
        const qint64 later =
            addTable(env, QStringLiteral("C"), QStringLiteral("AA"), QStringLiteral("2024-01-11 00:00:00"));
        const QString file = writeDat(env, "x\\1\\AA\\New\\1980\\Williams\\VPinMame\n");
        FakeMainWindow main;
        frmImport w(env.ctx, &main, main.mainWidget());
        w.optImport[1]->setChecked(true);
        w.Combo1->setEditText(typed);
        env.prompts.answerFile(file);
        w.cmdImport_Click();
        LUDORA_VERIFY_PROMPTS(env.prompts);
        QCOMPARE(author(env, sameDay), QStringLiteral("old"));
        QCOMPARE(author(env, dayStart), QStringLiteral("old"));
        QCOMPARE(author(env, later), QStringLiteral("New"));
        QCOMPARE(w.updatedCount(), 1);
    }

    void invalidDateStartsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("the prompt text") << "Select a Date";
        QTest::newRow("no such day") << "2/30/2024";
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
    }
    void invalidDateStartsNothing()
    {
        QFETCH(QString, typed);
        TestEnvironment env;
        FakeMainWindow main;
        frmImport w(env.ctx, &main, main.mainWidget());
        w.optImport[1]->setChecked(true);
        w.Combo1->setEditText(typed);
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.cmdImport_Click();
        LUDORA_VERIFY_PROMPTS(env.prompts); // no file chooser came
        QCOMPARE(env.prompts.count(), 1);
        const ScriptedPrompts::Call& m = env.prompts.last();
        QCOMPARE(m.text, QStringLiteral("Please enter a valid date"));
        QCOMPARE(m.title, QStringLiteral("Ludora"));
        QCOMPARE(m.buttons, PromptButtons::Ok);
        QVERIFY(controlsEnabled(w));
        QCOMPARE(w.cmdImport->text(), QStringLiteral("Start"));
    }

    void invalidFileReturnsToReady_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("chooser dismissed") << "";
        QTest::newRow("missing file") << "missing/vpLauncher.dat";
        QTest::newRow("a folder") << "import";
        QTest::newRow("a folder with a slash") << "import/";
    }
    void invalidFileReturnsToReady()
    {
        QFETCH(QString, answer);
        TestEnvironment env;
        writeDat(env, "A\\1\\1\\B\\C\\D\\E\n");
        FakeMainWindow main;
        frmImport w(env.ctx, &main, main.mainWidget());
        env.prompts.answerFile(answer.isEmpty() ? QString() : env.path(answer));
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.cmdImport_Click();
        LUDORA_VERIFY_PROMPTS(env.prompts);
        QCOMPARE(env.prompts.count(), 2);
        QCOMPARE(env.prompts.last().text, QStringLiteral("The selected File is not a valid VPLauncher.dat file"));
        QCOMPARE(env.prompts.last().buttons, PromptButtons::Ok);
        QVERIFY(controlsEnabled(w));
        QVERIFY(!w.isBusy());
        QCOMPARE(w.cmdImport->text(), QStringLiteral("Start"));
    }

    void catalogueFailureIsReportedAndReady()
    {
        TestEnvironment env;
        const qint64 a = addTable(env, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2024-01-10"));
        const QString file = writeDat(env, "A\\1\\1\\New\\C\\D\\E\n");
        env.db->setBusyTimeout(50);
        CatalogueDatabase other;
        QVERIFY(other.open(env.db->path()));
        QVERIFY(other.beginTransaction());
        FakeMainWindow main;
        frmImport w(env.ctx, &main, main.mainWidget());
        env.prompts.answerFile(file);
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.cmdImport_Click();
        other.rollback();
        LUDORA_VERIFY_PROMPTS(env.prompts);
        const ScriptedPrompts::Call& m = env.prompts.last();
        QCOMPARE(m.kind, ScriptedPrompts::Kind::Message);
        QVERIFY2(m.text.startsWith(QLatin1String("The catalogue was not changed.\r")), qPrintable(m.text));
        QVERIFY(m.text.size() > 32); // with the engine's description
        QCOMPARE(m.icon, PromptIcon::Critical);
        QCOMPARE(author(env, a), QStringLiteral("old"));
        QVERIFY(controlsEnabled(w));
        QCOMPARE(w.cmdImport->text(), QStringLiteral("Start"));
    }

    void refusesToCloseDuringARun()
    {
        TestEnvironment env;
        const qint64 a = addTable(env, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2024-01-10"));
        const QString file = writeDat(env, "A\\1\\1\\New\\C\\D\\E\nB\\1\\2\\New\\C\\D\\E\n");
        FakeMainWindow main;
        frmImport w(env.ctx, &main, main.mainWidget());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        bool checked = false;
        QTimer::singleShot(0, &w, [&] {
            // Runs while the import lets events through.
            checked = true;
            QVERIFY(w.isBusy());
            QVERIFY(controlsDisabled(w));
            QVERIFY(!w.close());
            w.reject(); // Escape
            QVERIFY(w.isVisible());
            w.cmdImport_Click(); // a second run cannot start inside the first
        });
        env.prompts.answerFile(file);
        w.cmdImport_Click();
        QVERIFY(checked);
        LUDORA_VERIFY_PROMPTS(env.prompts);
        QCOMPARE(env.prompts.count(), 1);
        QVERIFY(w.isVisible());
        QCOMPARE(author(env, a), QStringLiteral("New"));
        QCOMPARE(w.updatedCount(), 1);

        // Closed another way after a run that changed tables: the tree is still rebuilt, once.
        QVERIFY(w.close());
        QCOMPARE(main.goClicks, 1);
    }
};

LUDORA_TEST_MAIN(TestFrmImport)
#include "test_frmimport.moc"
