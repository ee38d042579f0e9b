// The main window opens as it was left: maximized or at its saved size, whatever
// page it shows and whatever table is selected (an identified table's VPS box
// included), and selecting a table never makes it grow.

#include "browser/ui/detailspanel.h"
#include "browser/ui/frmpinball.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "ui/twips.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QScreen>
#include <QTabWidget>
#include <QTreeView>

using namespace ludora;
using namespace ludora::test;

namespace {

// Two tables: the first (by name) identified on the VPS, the second not.
void addTables(TestEnvironment& env)
{
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Alpha Identified")},
                     {QStringLiteral("FileName"), env.writeFile(QStringLiteral("tables/Alpha.vpx"), "x")},
                     {QStringLiteral("VPSGameID"), QStringLiteral("8lQ7CE3S-a-rather-long-game-id")},
                     {QStringLiteral("VPSTableID"), QStringLiteral("_KXlqEFX-and-a-long-release-id")}});
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Beta Plain")},
                     {QStringLiteral("FileName"), env.writeFile(QStringLiteral("tables/Beta.vpx"), "x")}});
}

std::unique_ptr<frmPinball> startWindow(TestEnvironment& env)
{
    env.ctx.simulatorPath = QStringLiteral("/bin/true");
    auto w = std::make_unique<frmPinball>(env.ctx);
    w->setModalRunner([](QDialog&) { return 0; });
    w->load();
    w->show();
    QApplication::processEvents();
    return w;
}

} // namespace

class TestStartupState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAsItWasLeft_data()
    {
        QTest::addColumn<int>("state"); // WINDOWSTATE: 0 normal, 2 maximized
        QTest::addColumn<int>("heightTwips");
        QTest::addColumn<int>("lastTab");
        QTest::addColumn<int>("lastPlay"); // the node selected at start: 2 the identified table, 9 the plain one
        QTest::newRow("normal, first-run size, Details, identified") << 0 << 6885 << 3 << 2;
        QTest::newRow("normal, first-run size, Details, plain") << 0 << 6885 << 3 << 9;
        QTest::newRow("normal, taller, Details, identified") << 0 << 9000 << 3 << 2;
        QTest::newRow("normal, first-run size, Screen Shot, identified") << 0 << 6885 << 0 << 2;
        QTest::newRow("maximized, Details, identified") << 2 << 6885 << 3 << 2;
        QTest::newRow("maximized, Details, plain") << 2 << 6885 << 3 << 9;
        QTest::newRow("maximized, Rules (Text), identified") << 2 << 6885 << 4 << 2;
    }
    void opensAsItWasLeft()
    {
        QFETCH(int, state);
        QFETCH(int, heightTwips);
        QFETCH(int, lastTab);
        QFETCH(int, lastPlay);
        TestEnvironment env;
        addTables(env);
        env.settings->write(QStringLiteral("WINDOWSTATE"), QString::number(state));
        env.settings->write(QStringLiteral("HEIGHT"), QString::number(heightTwips));
        env.settings->write(QStringLiteral("LASTTAB"), QString::number(lastTab));
        env.settings->write(QStringLiteral("LASTPLAY"), QString::number(lastPlay));
        auto w = startWindow(env);

        QCOMPARE(w->details()->DetTab->currentIndex(), lastTab);
        QCOMPARE(w->tvwDB->currentIndex(), w->nodeAt(lastPlay));
        QCOMPARE(bool(w->windowState() & Qt::WindowMaximized), state == 2);
        if (state == 2) {
            // The whole window on the screen, the status bar included.
            QVERIFY(w->minimumSizeHint().height() <= w->screen()->availableGeometry().height());
            QVERIFY(w->height() <= w->screen()->availableGeometry().height());
        } else {
            QCOMPARE(w->height(), twipsToPixelsY(heightTwips, w.get()));
        }
    }

    // The smallest window is the same whichever table is shown, so selecting an
    // identified table moves nothing.
    void selectingATableNeverGrowsTheWindow()
    {
        TestEnvironment env;
        addTables(env);
        env.settings->write(QStringLiteral("LASTTAB"), QStringLiteral("3"));
        env.settings->write(QStringLiteral("LASTPLAY"), QStringLiteral("9"));
        auto w = startWindow(env);
        const QSize size = w->size();
        const int least = w->minimumSizeHint().height();
        for (const int node : {2, 9, 2}) {
            w->tvwDB->setCurrentIndex(w->nodeAt(node));
            QApplication::processEvents();
            QCOMPARE(w->tvwDB->currentIndex(), w->nodeAt(node));
            // Every layout up to the window brought up to date now, as the next paint would.
            for (QLayout* l : w->findChildren<QLayout*>())
                l->activate();
            w->layout()->activate();
            QCOMPARE(w->minimumSizeHint().height(), least);
            QCOMPARE(w->size(), size);
        }
    }
};

LUDORA_TEST_MAIN(TestStartupState)
#include "test_startupstate.moc"
