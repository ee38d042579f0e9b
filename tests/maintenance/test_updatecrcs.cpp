#include "core/appcontext.h"
#include "catalogue/cataloguesql.h"
#include "maintenance/ui/crcmenu.h"
#include "maintenance/ui/frmcrc.h"
#include "maintenance/updatecrcs.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "test_crcsupport.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace ludora;
using Outcome = CrcUpdater::Outcome;

namespace {

Outcome runUpdate(CrcUpdater& u)
{
    QSignalSpy done(&u, &CrcUpdater::finished);
    u.start();
    if (!done.wait(20000))
        return Outcome::Failed;
    return done.first().first().value<Outcome>();
}

qint64 addRow(test::TestEnvironment& env, const QString& name, const QVariant& file, const QString& crc)
{
    return env.insertTable(
        {{QStringLiteral("DisplayName"), name}, {QStringLiteral("FileName"), file}, {QStringLiteral("CRC"), crc}});
}

} // namespace

class TestUpdateCrcs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::dropFileOverrideCapabilities(); }

    void recomputesExistingFilesOnly()
    {
        test::TestEnvironment env;
        const qint64 digits = addRow(env, QStringLiteral("B digits"),
                                     env.writeFile(QStringLiteral("d.vpt"), "123456789"), QStringLiteral("old"));
        const qint64 empty =
            addRow(env, QStringLiteral("C empty"), env.writeFile(QStringLiteral("e.vpt"), ""), QStringLiteral("old"));
        const QString lockedPath = env.writeFile(QStringLiteral("l.vpt"), "123456789");
        const bool canLock = test::makeUnreadable(lockedPath);
        const qint64 locked = addRow(env, QStringLiteral("D locked"), lockedPath, QStringLiteral("old"));
        const qint64 missing =
            addRow(env, QStringLiteral("A missing"), env.path(QStringLiteral("gone.vpt")), QStringLiteral("kept"));
        const qint64 folder = addRow(env, QStringLiteral("E folder"), env.root(), QStringLiteral("kept"));

        CrcUpdater u(*env.db);
        QStringList order;
        connect(&u, &CrcUpdater::rowDone, this,
                [&](const QString& name, const QString&, qint64, qint64) { order << name; });
        QCOMPARE(runUpdate(u), Outcome::Completed);
        QCOMPARE(env.column(digits, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
        QCOMPARE(env.column(empty, QStringLiteral("CRC")).toString(), QStringLiteral("0"));
        if (canLock)
            QCOMPARE(env.column(locked, QStringLiteral("CRC")).toString(), QStringLiteral("0"));
        QCOMPARE(env.column(missing, QStringLiteral("CRC")).toString(), QStringLiteral("kept"));
        QCOMPARE(env.column(folder, QStringLiteral("CRC")).toString(), QStringLiteral("kept"));
        QCOMPARE(u.updatedCount(), qint64(3));
        // In display-name order.
        QCOMPARE(order,
                 (QStringList{QStringLiteral("A missing"), QStringLiteral("B digits"), QStringLiteral("C empty"),
                              QStringLiteral("D locked"), QStringLiteral("E folder")}));
    }

    // A row without a file name is passed over like a row whose file is missing;
    // the rows after it still get their CRC.
    void rowWithoutFileNameIsPassedOver()
    {
        test::TestEnvironment env;
        const qint64 a = addRow(env, QStringLiteral("A"), env.writeFile(QStringLiteral("a.vpt"), "123456789"),
                                QStringLiteral("old"));
        const qint64 b = addRow(env, QStringLiteral("B"), QVariant(), QStringLiteral("old"));
        const qint64 c = addRow(env, QStringLiteral("C"), env.writeFile(QStringLiteral("c.vpt"), "123456789"),
                                QStringLiteral("old"));
        CrcUpdater u(*env.db);
        QStringList walked;
        connect(&u, &CrcUpdater::rowDone, this, [&](const QString& name, const QString& crc, qint64, qint64) {
            walked << name + QLatin1Char('=') + crc;
        });
        QCOMPARE(runUpdate(u), Outcome::Completed);
        QCOMPARE(walked,
                 (QStringList{QStringLiteral("A=CBF43926"), QStringLiteral("B="), QStringLiteral("C=CBF43926")}));
        QCOMPARE(env.column(a, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
        QCOMPARE(env.column(b, QStringLiteral("CRC")).toString(), QStringLiteral("old"));
        QCOMPARE(env.column(c, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
        QCOMPARE(u.updatedCount(), qint64(2));
        QVERIFY(!env.db->inTransaction());
    }

    // A file that goes between the test for it and its reading is passed over
    // like a missing one.
    void fileGoneBeforeItsReadIsPassedOver()
    {
        test::TestEnvironment env;
        const qint64 a = addRow(env, QStringLiteral("A"), env.writeFile(QStringLiteral("a.vpt"), "123456789"),
                                QStringLiteral("old"));
        const QString doomed = env.writeFile(QStringLiteral("b.vpt"), "123456789");
        const qint64 b = addRow(env, QStringLiteral("B"), doomed, QStringLiteral("old"));
        const qint64 c = addRow(env, QStringLiteral("C"), env.writeFile(QStringLiteral("c.vpt"), "123456789"),
                                QStringLiteral("old"));
        CrcUpdater u(*env.db);
        u.setFileHook([doomed](const QString& path) {
            if (path == doomed)
                QFile::remove(doomed);
        });
        QCOMPARE(runUpdate(u), Outcome::Completed);
        QCOMPARE(env.column(a, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
        QCOMPARE(env.column(b, QStringLiteral("CRC")).toString(), QStringLiteral("old"));
        QCOMPARE(env.column(c, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
        QCOMPARE(u.updatedCount(), qint64(2));
    }

    // A write the catalogue refuses stops the run with the engine's words and
    // the path last taken; the CRCs before it stay.
    void refusedWriteStopsTheRun()
    {
        test::TestEnvironment env;
        const QString first = env.writeFile(QStringLiteral("a.vpt"), "123456789");
        const qint64 a = addRow(env, QStringLiteral("A"), first, QStringLiteral("old"));
        const QString second = env.writeFile(QStringLiteral("b.vpt"), "1");
        addRow(env, QStringLiteral("B"), second, QStringLiteral("old"));
        const qint64 c =
            addRow(env, QStringLiteral("C"), env.writeFile(QStringLiteral("c.vpt"), "1"), QStringLiteral("old"));
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF CRC ON Tables "
                           "WHEN OLD.DisplayName = 'B' BEGIN SELECT RAISE(ABORT, 'refused here'); END")));
        CrcUpdater u(*env.db);
        QCOMPARE(runUpdate(u), Outcome::Failed);
        QVERIFY2(u.failureMessage().contains(QLatin1String(":refused here\rFilename: ") + second),
                 qPrintable(u.failureMessage()));
        QCOMPARE(env.column(a, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
        QCOMPARE(env.column(c, QStringLiteral("CRC")).toString(), QStringLiteral("old"));
        QCOMPARE(u.updatedCount(), qint64(1));
        QVERIFY(!env.db->inTransaction());
    }

    void windowRunsOnShowAndClosesItself()
    {
        test::TestEnvironment env;
        const qint64 id =
            addRow(env, QStringLiteral("Table"), env.writeFile(QStringLiteral("t.vpt"), "123456789"), QString());
        test::FakeMainWindow main;
        frmCRC dlg(env.ctx, &main, main.mainWidget());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("CRC Utility - Update all CRC Values in database"));
        QVERIFY(dlg.findChild<QLabel*>(QStringLiteral("Label1")));
        QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("Command1")));
        QSignalSpy ended(&dlg, &frmCRC::updateEnded);
        QStringList labels;
        connect(&dlg.updater(), &CrcUpdater::rowDone, this, [&] { labels << dlg.Label1->text(); });
        dlg.show();
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.first().first().toBool(), true);
        QCOMPARE(labels, QStringList{QStringLiteral("Processing: Table  CBF43926")});
        QCOMPARE(dlg.Label1->text(), QStringLiteral("Task Complete!"));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(env.column(id, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void windowCancelledDoesNotClaimTheTaskComplete()
    {
        test::TestEnvironment env;
        for (int i = 0; i < 200; ++i)
            addRow(env, QStringLiteral("T%1").arg(i),
                   env.writeFile(QStringLiteral("t%1.vpt").arg(i), QByteArray(64 * 1024, char(i))), QString());
        test::FakeMainWindow main;
        frmCRC dlg(env.ctx, &main, main.mainWidget());
        QSignalSpy ended(&dlg, &frmCRC::updateEnded);
        dlg.show();
        dlg.Command1_Click();
        QVERIFY(dlg.isBusy());
        dlg.cmdCancel_Click();
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.first().first().toBool(), false);
        QVERIFY(dlg.Label1->text() != QStringLiteral("Task Complete!"));
        QVERIFY(!dlg.isVisible());
    }

    // The worker outruns the UI thread (missing files take no reading); a click
    // on Cancel that arrives at the fifth row is handled within a bounded number
    // of rows, not behind a queued call for every other row.
    void cancelIsHandledWithinABoundedNumberOfRows()
    {
        test::TestEnvironment env;
        DbError error;
        QVERIFY(env.db->beginTransaction(&error));
        for (int i = 0; i < 3000; ++i)
            addRow(env, QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')),
                   env.path(QStringLiteral("gone%1.vpt").arg(i)), QString());
        QVERIFY(env.db->commit(&error));
        test::FakeMainWindow main;
        frmCRC dlg(env.ctx, &main, main.mainWidget());
        QSignalSpy ended(&dlg, &frmCRC::updateEnded);
        qint64 lastDone = 0;
        qint64 doneAtClick = -1;
        connect(&dlg.updater(), &CrcUpdater::rowDone, this, [&](const QString&, const QString&, qint64 done, qint64) {
            lastDone = done;
            if (done == 5) // the click comes in as input does: queued behind what is already there
                QMetaObject::invokeMethod(dlg.cmdCancel, &QPushButton::click, Qt::QueuedConnection);
        });
        connect(dlg.cmdCancel, &QPushButton::clicked, this, [&] { doneAtClick = lastDone; });
        dlg.show();
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.first().first().toBool(), false);
        QVERIFY(doneAtClick >= 5);
        QVERIFY2(doneAtClick - 5 <= 64, qPrintable(QStringLiteral("rows before the click: %1").arg(doneAtClick)));
        QCOMPARE(lastDone, doneAtClick); // nothing more counted after it
        QVERIFY(!dlg.isVisible());
    }

    void windowRefusesToCloseWhileBusyAndReportsAFailure()
    {
        test::TestEnvironment env;
        const QString first = env.writeFile(QStringLiteral("a.vpt"), "123456789");
        addRow(env, QStringLiteral("A"), first, QString());
        const QString second = env.writeFile(QStringLiteral("b.vpt"), "1");
        addRow(env, QStringLiteral("B"), second, QString());
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF CRC ON Tables "
                           "WHEN OLD.DisplayName = 'B' BEGIN SELECT RAISE(ABORT, 'refused here'); END")));
        test::FakeMainWindow main;
        frmCRC dlg(env.ctx, &main, main.mainWidget());
        dlg.show();
        dlg.Command1_Click();
        QVERIFY(dlg.isBusy());
        QVERIFY(!dlg.close());
        dlg.reject();
        QVERIFY(dlg.isVisible());
        env.prompts.answerMessage(PromptAnswer::Ok);
        QSignalSpy ended(&dlg, &frmCRC::updateEnded);
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.first().first().toBool(), false);
        // Refusals are silent; the one message is the failure.
        QCOMPARE(env.prompts.messages().size(), 1);
        const auto m = env.prompts.messages().first();
        QVERIFY2(m.text.endsWith(QLatin1String(":refused here\rFilename: ") + second), qPrintable(m.text));
        QCOMPARE(m.title, applicationTitle());
        QCOMPARE(m.buttons, PromptButtons::Ok);
        QCOMPARE(dlg.Label1->text(), QStringLiteral("Processing: A  CBF43926"));
        QVERIFY(dlg.isVisible());
        if (const QString out = qEnvironmentVariable("LUDORA_SCREENSHOT_DIR"); !out.isEmpty())
            dlg.grab().save(out + QStringLiteral("/frmcrc.png"));
        QVERIFY(dlg.close());
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void questionAnsweredCancelChangesNothing()
    {
        test::TestEnvironment env;
        const qint64 id = addRow(env, QStringLiteral("T"), env.writeFile(QStringLiteral("t.vpt"), "123456789"),
                                 QStringLiteral("old"));
        test::FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::Cancel);
        updateCrcsCommand(env.ctx, main);
        QCOMPARE(env.column(id, QStringLiteral("CRC")).toString(), QStringLiteral("old"));
        const auto m = env.prompts.messages().first();
        QCOMPARE(m.title, QStringLiteral("CRC"));
        QCOMPARE(m.buttons, PromptButtons::OkCancel);
        QCOMPARE(m.text, updateCrcsQuestion());
        QVERIFY(m.text.startsWith(QStringLiteral("This will function will update the database with the current CRC "
                                                 "values of your tables.\rThis is required ONLY")));
        QVERIFY(m.text.endsWith(QStringLiteral("nuber of tables in your database.\r\rThis utility facilites import "
                                               "of VBLauncher data")));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void questionAnsweredOkRunsTheWindow()
    {
        test::TestEnvironment env;
        const qint64 id = addRow(env, QStringLiteral("T"), env.writeFile(QStringLiteral("t.vpt"), "123456789"),
                                 QStringLiteral("old"));
        test::FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::Ok);
        updateCrcsCommand(env.ctx, main); // returns when the window has closed itself
        QCOMPARE(env.column(id, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }
};

LUDORA_TEST_MAIN(TestUpdateCrcs)
#include "test_updatecrcs.moc"
