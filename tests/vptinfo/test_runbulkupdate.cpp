#include "core/ui/frmsplash.h"
#include "catalogue/cataloguesql.h"
#include "support/fakemainwindow.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vptinfo/ui/runbulkupdate.h"

#include <QProgressBar>

using namespace ludora;
using namespace ludora::test;

namespace {

// Notes every busy window that is shown, with its status and count at that moment.
class BusyWatcher : public QObject {
public:
    BusyWatcher() { qApp->installEventFilter(this); }
    ~BusyWatcher() override { qApp->removeEventFilter(this); }
    QStringList statuses;
    int maximum = -1;
    QWidget* owner = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* busy = qobject_cast<frmSplash*>(watched)) {
                statuses.append(busy->status());
                maximum = busy->prgBusy->maximum();
                owner = busy->parentWidget();
            }
        }
        return false;
    }
};

void addTables(TestEnvironment& env, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString file = env.path(QStringLiteral("t%1.vpt").arg(i));
        TableFileWriter().info(QStringLiteral("TableName"), QStringLiteral("Table %1").arg(i)).write(file);
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("old")}, {QStringLiteral("FileName"), file}});
    }
}

bool anyBusyWindowVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSplash*>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

class TestRunBulkUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheBusyWindowThenRebuildsTheTree_data()
    {
        QTest::addColumn<int>("showProgress");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("busyShown");
        QTest::newRow("from the menu") << 1 << 3 << true;
        QTest::newRow("from the folder scan") << 0 << 3 << false;
        QTest::newRow("any other value") << 2 << 3 << false;
        QTest::newRow("empty catalogue") << 1 << 0 << false;
    }
    void showsTheBusyWindowThenRebuildsTheTree()
    {
        QFETCH(int, showProgress);
        QFETCH(int, rows);
        QFETCH(bool, busyShown);
        TestEnvironment env;
        FakeMainWindow main;
        addTables(env, rows);
        BusyWatcher watcher;
        QCOMPARE(runBulkUpdate(env.ctx, &main, showProgress), rows);
        if (busyShown) {
            QCOMPARE(watcher.statuses, QStringList{QStringLiteral("Updating from VPTs...")});
            QCOMPARE(watcher.maximum, rows);
            QCOMPARE(watcher.owner, main.mainWidget());
        } else {
            QVERIFY(watcher.statuses.isEmpty());
        }
        QVERIFY(!anyBusyWindowVisible());
        QCOMPARE(main.goClicks, 1);
        const auto names = CatalogueSql::query(*env.db, QStringLiteral("SELECT DisplayName FROM Tables ORDER BY ID"));
        for (int r = 0; r < rows; ++r)
            QCOMPARE(names->value(r, 0).toString(), QStringLiteral("Table %1").arg(r));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void reportsARefusedPassAndStillRebuilds()
    {
        TestEnvironment env;
        FakeMainWindow main;
        addTables(env, 3);
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tables WHEN NEW.DisplayName = 'Table 2' "
                           "BEGIN SELECT RAISE(ABORT, 'disk says no'); END")));
        env.prompts.answerMessage(PromptAnswer::Ok);
        QCOMPARE(runBulkUpdate(env.ctx, &main, 1), -1);
        QCOMPARE(env.prompts.count(), 1);
        QVERIFY(env.prompts.last().text.contains(QLatin1String("disk says no")));
        QCOMPARE(env.prompts.last().title, QStringLiteral("Ludora"));
        QCOMPARE(env.prompts.last().icon, PromptIcon::Critical);
        QVERIFY(!anyBusyWindowVisible());
        QCOMPARE(main.goClicks, 1);
        const auto changed =
            CatalogueSql::query(*env.db, QStringLiteral("SELECT count(*) FROM Tables WHERE DisplayName <> 'old'"));
        QCOMPARE(changed->value(0, 0).toInt(), 0);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }
};

LUDORA_TEST_MAIN(TestRunBulkUpdate)
#include "test_runbulkupdate.moc"
