#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "maintenance/ui/frmutility.h"
#include "maintenance/ui/maintenancemenu.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace ludora;
using namespace ludora::test;

class TestFrmUtility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithTablesSelectedAndEmptyBoxes()
    {
        TestEnvironment env;
        FakeMainWindow main;
        frmUtility w(env.ctx, &main, main.mainWidget());
        QCOMPARE(w.windowTitle(), QStringLiteral("Global Path Change"));
        const QStringList captions{QStringLiteral("Tables (File Names)"), QStringLiteral("Picture"),
                                   QStringLiteral("Flyers"), QStringLiteral("Rules")};
        for (int i = 0; i < 4; ++i) {
            auto* b = w.findChild<QRadioButton*>(QStringLiteral("optType%1").arg(i));
            QVERIFY(b);
            QCOMPARE(b->text(), captions[i]);
            QCOMPARE(b->isChecked(), i == 0);
        }
        QCOMPARE(w.selectedTag(), QStringLiteral("Table"));
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("txtExisting"))->text(), QString());
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("txtNew"))->text(), QString());
        QCOMPARE(w.lblExisting->text(), QStringLiteral("Existing Path"));
        QCOMPARE(w.lblNew->text(), QStringLiteral("New Path"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("OKButton"))->text(), QStringLiteral("OK"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("CancelButton"))->text(), QStringLiteral("Cancel"));
        w.optType[3]->setChecked(true);
        QCOMPARE(w.selectedTag(), QStringLiteral("Rules"));
    }

    // A blank box: the message, nothing changed, and the window closes all the same.
    void bothPathsRequired_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("newPath");
        QTest::newRow("no existing") << ""
                                     << "/new";
        QTest::newRow("blank new") << "/old"
                                   << "   ";
        QTest::newRow("both empty") << ""
                                    << "";
    }
    void bothPathsRequired()
    {
        QFETCH(QString, existing);
        QFETCH(QString, newPath);
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/old/a.vpt")}});
        FakeMainWindow main;
        frmUtility w(env.ctx, &main, main.mainWidget());
        w.txtExisting->setText(existing);
        w.txtNew->setText(newPath);
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.OKButton_Click();
        QCOMPARE(env.prompts.count(), 1);
        QCOMPARE(env.prompts.last().text, QStringLiteral("Both EXISTING and NEW paths are required!"));
        QCOMPARE(env.prompts.last().title, QStringLiteral("Global Path Change"));
        QCOMPARE(env.prompts.last().icon, PromptIcon::Warning);
        QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), QStringLiteral("/old/a.vpt"));
        QCOMPARE(main.goClicks, 0);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // "Paths Changed" whether or not a row matched, as long as there are rows.
    void pathsChanged_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("match") << "C:\\Tables"
                               << "/home/pin/tables/a.vpt";
        QTest::newRow("no match") << "C:\\Elsewhere"
                                  << "C:\\Tables\\a.vpt";
    }
    void pathsChanged()
    {
        QFETCH(QString, existing);
        QFETCH(QString, expected);
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("C:\\Tables\\a.vpt")}});
        FakeMainWindow main;
        frmUtility w(env.ctx, &main, main.mainWidget());
        w.txtExisting->setText(existing);
        w.txtNew->setText(QStringLiteral("/home/pin/tables"));
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.OKButton_Click();
        QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), expected);
        QCOMPARE(env.prompts.count(), 1);
        QCOMPARE(env.prompts.last().text, QStringLiteral("Paths Changed"));
        QCOMPARE(env.prompts.last().title, QStringLiteral("Reset Paths"));
        QCOMPARE(env.prompts.last().icon, PromptIcon::Information);
        QCOMPARE(main.goClicks, 1);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void emptyCatalogueSaysNothing()
    {
        TestEnvironment env;
        FakeMainWindow main;
        frmUtility w(env.ctx, &main, main.mainWidget());
        w.txtExisting->setText(QStringLiteral("/old"));
        w.txtNew->setText(QStringLiteral("/new"));
        w.OKButton_Click();
        QCOMPARE(env.prompts.count(), 0);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void pictureTypeMovesPicturesOnly()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/old/a.vpt")},
                                           {QStringLiteral("ImageFile"), QStringLiteral("/old/a.jpg")}});
        FakeMainWindow main;
        frmUtility w(env.ctx, &main, main.mainWidget());
        w.optType[1]->setChecked(true);
        w.txtExisting->setText(QStringLiteral("/old/"));
        w.txtNew->setText(QStringLiteral("/new"));
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.OKButton_Click();
        QCOMPARE(env.column(id, QStringLiteral("ImageFile")).toString(), QStringLiteral("/new/a.jpg"));
        QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), QStringLiteral("/old/a.vpt"));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void databaseFailureShowsTheEnginesWords()
    {
        TestEnvironment env;
        const qint64 a = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/old/a.vpt")}});
        env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/old/b.vpt")}});
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tables WHEN OLD.FileName = '/old/b.vpt' "
                           "BEGIN SELECT RAISE(ABORT, 'catalogue is read-only'); END")));
        FakeMainWindow main;
        frmUtility w(env.ctx, &main, main.mainWidget());
        w.txtExisting->setText(QStringLiteral("/old"));
        w.txtNew->setText(QStringLiteral("/new"));
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.OKButton_Click();
        QCOMPARE(env.prompts.count(), 1);
        QVERIFY(env.prompts.last().text.contains(QLatin1String("catalogue is read-only")));
        QCOMPARE(env.prompts.last().title, QStringLiteral("Ludora"));
        QCOMPARE(env.prompts.last().icon, PromptIcon::Critical);
        QCOMPARE(env.column(a, QStringLiteral("FileName")).toString(), QStringLiteral("/old/a.vpt"));
        QCOMPARE(main.goClicks, 0);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void cancelCloses()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/old/a.vpt")}});
        FakeMainWindow main;
        bool sawModal = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmUtility*>(QApplication::activeModalWidget());
            if (!w)
                return;
            sawModal = true;
            w->txtExisting->setText(QStringLiteral("/old"));
            w->txtNew->setText(QStringLiteral("/new"));
            w->CancelButton_Click();
        });
        resetPathsCommand(env.ctx, main); // returns once the window closed
        QVERIFY(sawModal);
        QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), QStringLiteral("/old/a.vpt"));
        QCOMPARE(env.prompts.count(), 0);
        QCOMPARE(main.goClicks, 0);
    }

    void screenshot()
    {
        TestEnvironment env;
        FakeMainWindow main;
        frmUtility w(env.ctx, &main, main.mainWidget());
        w.txtExisting->setText(QStringLiteral("C:\\Visual Pinball\\Tables"));
        w.txtNew->setText(QStringLiteral("/home/pin/tables"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.grab().isNull());
        if (!qEnvironmentVariableIsEmpty("LUDORA_SCREENSHOTS"))
            w.grab().save(qEnvironmentVariable("LUDORA_SCREENSHOTS") + QStringLiteral("/frmutility.png"));
    }
};

LUDORA_TEST_MAIN(TestFrmUtility)
#include "test_frmutility.moc"
