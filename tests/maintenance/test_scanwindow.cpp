#include "core/usersettings.h"
#include "maintenance/findtables.h"
#include "maintenance/tablescan.h"
#include "catalogue/cataloguesql.h"
#include "maintenance/ui/frmsearch.h"
#include "support/fakemainwindow.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

using namespace ludora;

namespace {

bool waitForEnd(frmsearch& dlg)
{
    QSignalSpy ended(&dlg, &frmsearch::scanEnded);
    return ended.wait(20000);
}

QStringList listed(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestScanWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsBeforeTheSearch()
    {
        test::TestEnvironment env;
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Find New Visual Pinball Tables"));
        QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("cmdgo"))->text(), QStringLiteral("&Search"));
        QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("cmdExit"))->text(), QStringLiteral("&Done"));
        for (const char* name : {"lstdirs", "lbltime", "Label2", "lblCRC", "prgFolders", "cmdCancel"})
            QVERIFY2(dlg.findChild<QWidget*>(QString::fromLatin1(name)), name);
        QVERIFY(dlg.isIdle());
        // Closing before a search is allowed and asks nothing.
        dlg.show();
        if (const QString out = qEnvironmentVariable("LUDORA_SCREENSHOT_DIR"); !out.isEmpty())
            dlg.grab().save(out + QStringLiteral("/frmsearch-ready.png"));
        QVERIFY(dlg.close());
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void searchAddsTablesThenRunsTheEndSteps()
    {
        test::TestEnvironment env;
        env.writeFile(QStringLiteral("lib/Bob's Table.vpt"), "123456789");
        env.writeFile(QStringLiteral("lib/sub/Other.VPT"), "other");
        env.writeFile(QStringLiteral("lib/sub/readme.txt"), "x");
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        dlg.show();
        env.prompts.answerFolder(env.path(QStringLiteral("lib")));
        dlg.cmdgo_Click();
        QVERIFY(!dlg.isIdle());
        QVERIFY(dlg.cmdgo->isHidden());
        QVERIFY(waitForEnd(dlg));

        QCOMPARE(env.prompts.calls().first().title, QStringLiteral("Select a folder."));
        QCOMPARE(env.rowCount(), 2);
        QCOMPARE(dlg.Label2->text(), QStringLiteral("Process Complete"));
        QCOMPARE(dlg.lblCRC->text(), QString());
        QCOMPARE(dlg.lbltime->text(), QStringLiteral("New Tables Found and added to your database: 2"));
        QVERIFY(main.updateFromVptCalls.isEmpty()); // the whole catalogue is not read
        QCOMPARE(main.goClicks, 1);
        QCOMPARE(dlg.lstdirs->count(), 0);
        QCOMPARE(dlg.prgFolders->value(), dlg.prgFolders->maximum());
        QCOMPARE(dlg.prgFolders->maximum(), 2);
        if (const QString out = qEnvironmentVariable("LUDORA_SCREENSHOT_DIR"); !out.isEmpty())
            dlg.grab().save(out + QStringLiteral("/frmsearch.png"));
        // One search per opening: the button stays hidden.
        QVERIFY(dlg.cmdgo->isHidden());
        dlg.cmdgo_Click();
        QCOMPARE(dlg.scansStarted(), 1);
        LUDORA_VERIFY_PROMPTS(env.prompts);
        QVERIFY(dlg.close());
    }

    void cancelledChooserSearchesNothing()
    {
        test::TestEnvironment env;
        env.writeFile(QStringLiteral("lib/a.vpt"), "1");
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        env.prompts.answerFolder(QString());
        dlg.cmdgo_Click();
        QVERIFY(waitForEnd(dlg));
        QCOMPARE(env.rowCount(), 0);
        QCOMPARE(dlg.lbltime->text(), QStringLiteral("New Tables Found and added to your database: 0"));
        QCOMPARE(dlg.Label2->text(), QStringLiteral("Process Complete"));
        QVERIFY(main.updateFromVptCalls.isEmpty()); // the whole catalogue is not read
        QCOMPARE(main.goClicks, 0); // nothing added: no rebuild and no "No matching records found"
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // A search that passes .vpx files over says how many and offers to take them:
    // yes turns the setting on and searches the same folder again.
    void passedOverVpxFilesAreCountedAndOffered_data()
    {
        QTest::addColumn<bool>("include");
        QTest::newRow("included") << true;
        QTest::newRow("declined") << false;
    }
    void passedOverVpxFilesAreCountedAndOffered()
    {
        QFETCH(bool, include);
        test::TestEnvironment env;
        env.writeFile(QStringLiteral("lib/Old.vpt"), "1");
        env.writeFile(QStringLiteral("lib/New.vpx"), "2");
        env.writeFile(QStringLiteral("lib/sub/Other.VPX"), "3");
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        dlg.show();
        env.prompts.answerFolder(env.path(QStringLiteral("lib")));
        env.prompts.answerMessage(include ? PromptAnswer::Yes : PromptAnswer::No);
        QSignalSpy ended(&dlg, &frmsearch::scanEnded);
        dlg.cmdgo_Click();
        QVERIFY(ended.wait(20000));
        const auto offer = env.prompts.messages().first();
        QCOMPARE(offer.text.left(offer.text.indexOf(QLatin1Char(':'))),
                 QStringLiteral("2 .vpx files were passed over"));
        QCOMPARE(offer.buttons, PromptButtons::YesNo);
        QCOMPARE(env.rowCount(), include ? 3 : 1);
        QCOMPARE(vpxScanEnabled(*env.settings), include);
        if (include) {
            QCOMPARE(dlg.lbltime->text(), QStringLiteral("New Tables Found and added to your database: 2"));
        } else {
            QCOMPARE(dlg.lbltime->text(),
                     QStringLiteral("New Tables Found and added to your database: 1\n"
                                    ".vpx files passed over: 2 (Options > Scan .vpx Files Too)"));
        }
        QCOMPARE(ended.size(), 1);
        QVERIFY(dlg.isIdle());
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // The first run's scan asks before the folder is chosen, once: the answer is
    // kept in the setting.
    void firstRunOffersVpxBeforeTheScan_data()
    {
        QTest::addColumn<bool>("vpx");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void firstRunOffersVpxBeforeTheScan()
    {
        QFETCH(bool, vpx);
        test::TestEnvironment env;
        env.writeFile(QStringLiteral("lib/New.vpx"), "2");
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        dlg.setFirstRun(true);
        env.prompts.answerMessage(vpx ? PromptAnswer::Yes : PromptAnswer::No);
        env.prompts.answerFolder(env.path(QStringLiteral("lib")));
        if (!vpx)
            env.prompts.answerMessage(PromptAnswer::No); // the offer after the scan
        QSignalSpy ended(&dlg, &frmsearch::scanEnded);
        dlg.cmdgo_Click();
        QVERIFY(ended.wait(20000));
        QCOMPARE(env.prompts.calls().first().kind, test::ScriptedPrompts::Kind::Message);
        QVERIFY(env.prompts.calls().first().text.startsWith(QLatin1String("Most tables")));
        QCOMPARE(env.prompts.calls().at(1).kind, test::ScriptedPrompts::Kind::ChooseFolder);
        QCOMPARE(env.rowCount(), vpx ? 1 : 0);
        QCOMPARE(vpxScanEnabled(*env.settings), vpx);
        QVERIFY(env.settings->contains(SettingKeys::Extensions));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void closingIsRefusedWhileScanning()
    {
        test::TestEnvironment env;
        for (int i = 0; i < 5; ++i)
            env.writeFile(QStringLiteral("lib/d%1/t.vpt").arg(i), QByteArray::number(i));
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        dlg.show();
        env.prompts.answerFolder(env.path(QStringLiteral("lib")));
        dlg.cmdgo_Click();
        // The window's close box and Done get the same answer; Escape cancels.
        QVERIFY(!dlg.close());
        dlg.cmdExit_Click();
        QVERIFY(dlg.isVisible());
        const auto messages = env.prompts.messages();
        QCOMPARE(messages.size(), 2);
        for (const auto& m : messages) {
            QCOMPARE(m.text, QStringLiteral("Still scanning. Please wait..."));
            QCOMPARE(m.title, QStringLiteral("Find New Visual Pinball Tables"));
            QCOMPARE(m.icon, PromptIcon::Information);
            QCOMPARE(m.buttons, PromptButtons::Ok);
        }
        QVERIFY(waitForEnd(dlg));
        QCOMPARE(env.rowCount(), 5);
        QVERIFY(dlg.close());
        env.prompts.clear();
    }

    void escapeCancelsTheSearch()
    {
        test::TestEnvironment env;
        for (int i = 0; i < 20; ++i)
            env.writeFile(QStringLiteral("lib/d%1/t%1.vpt").arg(i), QByteArray::number(i));
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        dlg.show();
        QCOMPARE(dlg.cmdCancel->text(), QStringLiteral("&Cancel"));
        env.prompts.answerFolder(env.path(QStringLiteral("lib")));
        dlg.cmdgo_Click();
        QSignalSpy ended(&dlg, &frmsearch::scanEnded);
        int added = 0;
        connect(&dlg.scanner(), &TableScanner::tableAdded, this, [&] {
            if (++added == 2)
                QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        QVERIFY(ended.wait(20000));
        QVERIFY(dlg.isVisible()); // still up, with what it found
        QCOMPARE(dlg.Label2->text(), QStringLiteral("Search Cancelled"));
        QVERIFY(env.rowCount() < 20);
        QTest::keyClick(&dlg, Qt::Key_Escape); // idle: Escape closes
        QVERIFY(!dlg.isVisible());
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void cancelKeepsTheRowsAndRunsTheEndSteps()
    {
        test::TestEnvironment env;
        for (int i = 0; i < 20; ++i)
            env.writeFile(QStringLiteral("lib/d%1/t%1.vpt").arg(i), QByteArray::number(i));
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        env.prompts.answerFolder(env.path(QStringLiteral("lib")));
        dlg.cmdgo_Click();
        QVERIFY(dlg.cmdCancel->isVisibleTo(&dlg));
        // Cancel once the third table is in.
        int added = 0;
        connect(&dlg.scanner(), &TableScanner::tableAdded, this, [&] {
            if (++added != 3)
                return;
            if (const QString out = qEnvironmentVariable("LUDORA_SCREENSHOT_DIR"); !out.isEmpty())
                dlg.grab().save(out + QStringLiteral("/frmsearch-busy.png"));
            dlg.cmdCancel_Click();
        });
        QSignalSpy ended(&dlg, &frmsearch::scanEnded);
        QVERIFY(ended.wait(20000));
        QVERIFY(dlg.isIdle());
        QCOMPARE(dlg.addedCount(), qint64(3));
        QCOMPARE(env.rowCount(), 3);
        QCOMPARE(dlg.Label2->text(), QStringLiteral("Search Cancelled")); // not "Process Complete"
        QCOMPARE(dlg.lbltime->text(),
                 QStringLiteral("New Tables Found and added to your database: ") + QString::number(dlg.addedCount()));
        QVERIFY(main.updateFromVptCalls.isEmpty()); // the whole catalogue is not read
        QCOMPARE(main.goClicks, 1);
        QVERIFY(dlg.lstdirs->count() > 0); // the folders not searched stay listed
        QVERIFY(!dlg.cmdCancel->isVisibleTo(&dlg));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // The end step reads the TableInfo of the tables this search added, and of
    // no other: a name the user corrected on an older row stays.
    void endStepReadsOnlyTheAddedTables()
    {
        test::TestEnvironment env;
        const QString old = env.path(QStringLiteral("lib/old.vpt"));
        QVERIFY(test::TableFileWriter()
                    .info(QStringLiteral("TableName"), QStringLiteral("Name in the old file"))
                    .info(QStringLiteral("AuthorName"), QStringLiteral("Old file's author"))
                    .write(old));
        const qint64 oldId = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Corrected by the user")},
                                              {QStringLiteral("Author"), QStringLiteral("Corrected author")},
                                              {QStringLiteral("FileName"), old}});
        const QString fresh = env.path(QStringLiteral("lib/sub/new.vpt"));
        QVERIFY(test::TableFileWriter()
                    .info(QStringLiteral("TableName"), QStringLiteral("Name in the new file"))
                    .info(QStringLiteral("AuthorName"), QStringLiteral("New file's author"))
                    .write(fresh));
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        env.prompts.answerFolder(env.path(QStringLiteral("lib")));
        dlg.cmdgo_Click();
        QVERIFY(waitForEnd(dlg));
        QCOMPARE(dlg.addedCount(), qint64(1));
        QCOMPARE(env.column(oldId, QStringLiteral("DisplayName")).toString(), QStringLiteral("Corrected by the user"));
        QCOMPARE(env.column(oldId, QStringLiteral("Author")).toString(), QStringLiteral("Corrected author"));
        const auto added = CatalogueSql::query(
            *env.db, QStringLiteral("SELECT DisplayName, Author FROM Tables WHERE FileName = ?"), {fresh});
        QCOMPARE(added->value(0, 0).toString(), QStringLiteral("Name in the new file"));
        QCOMPARE(added->value(0, 1).toString(), QStringLiteral("New file's author"));
        QCOMPARE(dlg.Label2->text(), QStringLiteral("Process Complete"));
        QCOMPARE(main.goClicks, 1);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // A failure stops the search silently, with no end steps, and the window can close.
    void failureStopsSilently()
    {
        test::TestEnvironment env;
        env.writeFile(QStringLiteral("lib/a.vpt"), "1");
        const QString doomed = env.writeFile(QStringLiteral("lib/sub/b.vpt"), "2");
        env.writeFile(QStringLiteral("lib/sub/deeper/c.vpt"), "3");
        test::FakeMainWindow main;
        frmsearch dlg(env.ctx, &main, main.mainWidget());
        // The catalogue refuses b.vpt.
        QVERIFY(
            CatalogueSql::execute(*env.db,
                                  QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tables WHEN NEW.FileName = '")
                                      + doomed + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        env.prompts.answerFolder(env.path(QStringLiteral("lib")));
        dlg.cmdgo_Click();
        QVERIFY(waitForEnd(dlg));
        QVERIFY(dlg.isIdle());
        QVERIFY(main.updateFromVptCalls.isEmpty());
        QCOMPARE(main.goClicks, 0);
        QCOMPARE(env.rowCount(), 1); // a.vpt stays
        QCOMPARE(dlg.Label2->text(), QStringLiteral("Adding: a"));
        QCOMPARE(listed(dlg.lstdirs),
                 (QStringList{env.path(QStringLiteral("lib/sub")), env.path(QStringLiteral("lib/sub/deeper"))}));
        dlg.show();
        QVERIFY(dlg.close());
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }
};

LUDORA_TEST_MAIN(TestScanWindow)
#include "test_scanwindow.moc"
