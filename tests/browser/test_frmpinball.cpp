#include "browser/ui/detailspanel.h"
#include "browser/ui/frmpinball.h"
#include "browser/ui/treenode.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace ludora;
using namespace ludora::test;

namespace {

// Three tables: a favourite that needs VPinMAME, a ROM table, and one whose file is gone.
struct Fixture {
    TestEnvironment env;
    QString favFile, mameFile;

    Fixture()
    {
        favFile = env.writeFile(QStringLiteral("tables/Fav.vpt"), "x");
        mameFile = env.writeFile(QStringLiteral("tables/Mame.vpt"), "x");
        add(QStringLiteral("Fav"), favFile, true, true, QStringLiteral("Williams"));
        add(QStringLiteral("Mame"), mameFile, true, false, QStringLiteral("Bally"));
        add(QStringLiteral("Gone"), env.path(QStringLiteral("tables/Gone.vpt")), false, true, QStringLiteral("Stern"));
    }
    void add(const QString& name, const QString& file, bool mame, bool fav, const QString& company)
    {
        QVariantMap m;
        m.insert(QStringLiteral("DisplayName"), name);
        m.insert(QStringLiteral("FileName"), file);
        m.insert(QStringLiteral("PinMame"), mame);
        m.insert(QStringLiteral("Favorite"), fav);
        m.insert(QStringLiteral("Company"), company);
        m.insert(QStringLiteral("FileDate"), QStringLiteral("2002-04-06 10:30:00"));
        m.insert(QStringLiteral("DateAdded"), QStringLiteral("2024-03-15 00:00:00"));
        env.insertTable(m);
    }
    std::unique_ptr<frmPinball> window()
    {
        auto w = std::make_unique<frmPinball>(env.ctx);
        w->setModalRunner([](QDialog&) { return 0; });
        w->load();
        return w;
    }
};

void chooseFilter(frmPinball& w, const QString& key)
{
    w.cboFilter->setCurrentIndex(w.cboFilter->findData(key));
    w.cboFilter_Click();
}

} // namespace

class TestFrmPinball : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstTreeHasRootTablesAndDetailLines()
    {
        Fixture f;
        auto w = f.window();
        QCOMPARE(w->nodeCount(), 22);
        QCOMPARE(w->nodeAt(1)->tag(), QStringLiteral("X1"));
        QCOMPARE(w->nodeAt(1)->text(0), QStringLiteral("All"));
        QCOMPARE(w->nodeAt(1)->imageKey(), QStringLiteral("open"));
        QCOMPARE(w->statusText(1), QStringLiteral("3 Tables in list.  "));
        // Ordered by name: Fav, Gone, Mame at 2, 9, 16.
        QCOMPARE(w->nodeAt(2)->text(0), QStringLiteral("Fav"));
        QCOMPARE(w->nodeAt(2)->imageKey(), QStringLiteral("favorite"));
        QCOMPARE(w->nodeAt(2)->key(), QStringLiteral("X1"));
        QCOMPARE(w->nodeAt(2)->tag(), f.favFile);
        QCOMPARE(w->nodeAt(9)->text(0), QStringLiteral("Gone"));
        QCOMPARE(w->nodeAt(9)->imageKey(), QStringLiteral("stop"));   // missing file beats favourite
        QCOMPARE(w->nodeAt(16)->imageKey(), QStringLiteral("mame"));
        QCOMPARE(w->nodeAt(3)->text(0), QStringLiteral("File Date: 4/6/02 10:30:00 AM"));
        QCOMPARE(w->nodeAt(4)->text(0), QStringLiteral("Author: "));
        QCOMPARE(w->nodeAt(5)->text(0), QStringLiteral("Company: Williams"));
        QCOMPARE(w->nodeAt(7)->text(0), QStringLiteral("Last Played: "));
        QCOMPARE(w->nodeAt(8)->text(0), QStringLiteral("Date Added: 3/15/24"));
        QCOMPARE(w->nodeAt(8)->tag(), QStringLiteral("X"));
        QVERIFY(!w->nodeAt(2)->isExpanded());
        QVERIFY(!w->selectionChangedMarked());
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void loadOpensTheScanForAnEmptyCatalogueThenAsksForTheSimulator()
    {
        TestEnvironment env;
        frmPinball w(env.ctx);
        QStringList opened;
        w.setModalRunner([&](QDialog& d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            return 0;
        });
        w.load();
        QCOMPARE(opened, (QStringList{QStringLiteral("ludora::frmsearch"), QStringLiteral("ludora::frmSettings")}));
        QCOMPARE(w.nodeCount(), 0);
        // No value box beside a filter that takes no value.
        QVERIFY(w.fraFilter->isHidden());
        QVERIFY(w.cmdOperator->isHidden());

        Fixture f;
        f.env.ctx.simulatorPath = QStringLiteral("/bin/true");
        frmPinball w2(f.env.ctx);
        opened.clear();
        w2.setModalRunner([&](QDialog& d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            return 0;
        });
        w2.load();
        QVERIFY(opened.isEmpty());
    }

    void operatorCyclesFromAFreshWindow()
    {
        Fixture f;
        f.env.settings->write(QStringLiteral("OPERATOR"), QStringLiteral("<"));
        auto w = f.window();
        QStringList captions;
        for (int i = 0; i < 5; ++i) {
            w->cmdOperator_Click();
            captions << w->cmdOperator->text();
        }
        QCOMPARE(captions, (QStringList{QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>"), QStringLiteral("="), QStringLiteral(">")}));
        QVERIFY(w->selectionChangedMarked());
    }

    void directionTogglesAndMarksTheSelection()
    {
        Fixture f;
        auto w = f.window();
        w->lblDirection_Click();
        QCOMPARE(w->lblDirection->text(), QStringLiteral("Desc"));
        QVERIFY(w->selectionChangedMarked());
        w->cmdGO_Click();
        QCOMPARE(w->nodeAt(2)->text(0), QStringLiteral("Mame"));
        QVERIFY(!w->selectionChangedMarked());
    }

    void invalidValueKeepsTheTreeEmptyAndRefusesClose_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("file date") << "FileDate" << "Please enter a valid date";
        QTest::newRow("date added") << "DateAdded" << "Please enter a valid date";
        QTest::newRow("times played") << "TimesPlayed" << "Please enter a valid number";
    }
    void invalidValueKeepsTheTreeEmptyAndRefusesClose()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        Fixture f;
        auto w = f.window();
        chooseFilter(*w, key);
        QVERIFY(!w->fraFilter->isHidden());
        w->cboFilterDet->setEditText(QStringLiteral("abc"));
        f.env.prompts.answerMessage(PromptAnswer::Ok);
        w->cmdGO_Click();
        QCOMPARE(w->nodeCount(), 0);
        QVERIFY(w->selectionChangedMarked());
        QCOMPARE(f.env.prompts.count(), 1);
        QCOMPARE(f.env.prompts.last().text, message);
        QCOMPARE(f.env.prompts.last().icon, PromptIcon::None);
        QCOMPARE(f.env.prompts.last().buttons, PromptButtons::Ok);
        QCOMPARE(w->cboFilterDet->lineEdit()->selectedText(), QStringLiteral("abc"));

        f.env.prompts.answerMessage(PromptAnswer::Ok);
        QVERIFY(!w->close());
        QCOMPARE(f.env.prompts.count(), 2);
        QCOMPARE(f.env.prompts.last().text, message);
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void f2IsIgnoredWhileARecordIsBeingEdited()
    {
        Fixture f;
        auto w = f.window();
        w->tvwDB->setCurrentItem(w->nodeAt(2));
        QGuiApplication::clipboard()->clear();
        w->setBrowsingEnabled(false);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &release);
        QCOMPARE(f.env.prompts.count(), 0);
        f.env.prompts.answerMessage(PromptAnswer::Ok);
        w->setBrowsingEnabled(true);
        QApplication::sendEvent(w.get(), &release);
        QCOMPARE(f.env.prompts.count(), 1);
        QCOMPARE(f.env.prompts.last().text, QStringLiteral("No valid Image in the clipboard"));
    }

    void closeIsRefusedSilentlyWhileARecordIsBeingEdited()
    {
        Fixture f;
        auto w = f.window();
        w->setBrowsingEnabled(false);
        QVERIFY(!w->close());
        QCOMPARE(f.env.prompts.count(), 0);
        w->setBrowsingEnabled(true);
        QVERIFY(w->close());
    }

    void noMatchingRecords()
    {
        Fixture f;
        auto w = f.window();
        const QString applied = w->appliedFilter();
        chooseFilter(*w, QStringLiteral("Company"));
        w->cboFilterDet->setEditText(QStringLiteral("Nobody"));
        f.env.prompts.answerMessage(PromptAnswer::Ok);
        w->cmdGO_Click();
        QCOMPARE(f.env.prompts.last().text, QStringLiteral("No matching records found"));
        QCOMPARE(f.env.prompts.last().icon, PromptIcon::Information);
        QCOMPARE(f.env.prompts.last().title, w->windowTitle());
        QCOMPARE(w->nodeCount(), 0);
        QCOMPARE(w->statusText(1), QString());
        QCOMPARE(w->appliedFilter(), applied);
        QVERIFY(!w->selectionChangedMarked());
    }

    void valueListAndItsEmptyMessage()
    {
        Fixture f;
        auto w = f.window();
        chooseFilter(*w, QStringLiteral("Company"));
        QStringList items;
        for (int i = 0; i < w->cboFilterDet->count(); ++i)
            items << w->cboFilterDet->itemText(i);
        QCOMPARE(items, (QStringList{QStringLiteral("Bally"), QStringLiteral("Stern"), QStringLiteral("Williams")}));
        QVERIFY(!w->cmdOperator->isHidden());

        f.env.prompts.answerMessage(PromptAnswer::Ok);
        chooseFilter(*w, QStringLiteral("Author"));   // every author is null
        QCOMPARE(f.env.prompts.last().text, QStringLiteral("The database contains no values for Author"));
        QCOMPARE(f.env.prompts.last().icon, PromptIcon::Information);
    }

    void valueFilterShowsInTheRootText()
    {
        Fixture f;
        auto w = f.window();
        chooseFilter(*w, QStringLiteral("Company"));
        w->cboFilterDet->setEditText(QStringLiteral("Bally"));
        w->cmdGO_Click();
        QCOMPARE(w->nodeAt(1)->text(0), QStringLiteral("Company = Bally"));
        QCOMPARE(w->nodeCount(), 8);
        QCOMPARE(w->appliedFilter(), QStringLiteral("Company"));
        QCOMPARE(w->appliedValue(), QStringLiteral("Bally"));
    }

    void restoresTheAppliedFilter()
    {
        Fixture f;
        f.env.settings->write(QStringLiteral("FILTER"), QStringLiteral("Company"));
        f.env.settings->write(QStringLiteral("SUB"), QStringLiteral("Stern"));
        f.env.settings->write(QStringLiteral("OPERATOR"), QStringLiteral("<>"));
        auto w = f.window();
        QCOMPARE(w->cboFilter->currentData().toString(), QStringLiteral("Company"));
        QCOMPARE(w->cboFilterDet->currentText(), QStringLiteral("Stern"));
        QCOMPARE(w->cmdOperator->text(), QStringLiteral("<>"));
        QCOMPARE(w->nodeCount(), 15);   // Bally and Williams
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void repairsAnUnknownFilter()
    {
        Fixture f;
        f.env.settings->write(QStringLiteral("FILTER"), QStringLiteral("Colour"));
        f.env.settings->write(QStringLiteral("SUB"), QStringLiteral("red"));
        auto w = f.window();
        QCOMPARE(w->appliedFilter(), QStringLiteral("All"));
        QCOMPARE(w->cboFilter->currentData().toString(), QStringLiteral("All"));
        QCOMPARE(w->nodeCount(), 22);
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void orderTextThatNamesNoFieldIsReported()
    {
        Fixture f;
        auto w = f.window();
        w->cboOrder->setEditText(QStringLiteral("Colour"));
        f.env.prompts.answerMessage(PromptAnswer::Ok);
        w->cmdGO_Click();
        QCOMPARE(f.env.prompts.last().icon, PromptIcon::Critical);
        QVERIFY(f.env.prompts.last().text.startsWith(QStringLiteral("3075:")));
        QVERIFY(w->selectionChangedMarked() == false || w->nodeCount() == 0);
    }

    void selectsTheRememberedNode()
    {
        Fixture f;
        f.env.settings->write(QStringLiteral("LASTPLAY"), QStringLiteral("16"));
        auto w = f.window();
        QCOMPARE(w->selectedNodeIndex(), 16);
        QCOMPARE(w->selectedNodeText(), QStringLiteral("Mame"));

        Fixture g;
        g.env.settings->write(QStringLiteral("LASTPLAY"), QStringLiteral("400"));
        auto w2 = g.window();
        QCOMPARE(w2->selectedNodeIndex(), 0);
    }

    void rightClickOpensThePopupOnlyOnTablesLeftOfTheLimit()
    {
        Fixture f;
        auto w = f.window();
        w->resize(900, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        int shown = 0;
        connect(w->mnufavorites, &QMenu::aboutToShow, this, [&] { ++shown; });
        auto rightClickAt = [&](int position, int xTwips) {
            w->tvwDB->setCurrentItem(w->nodeAt(position));
            QTimer::singleShot(0, w->mnufavorites, &QMenu::close);
            const int x = int(xTwips * w->logicalDpiX() / 1440.0);
            w->tvwDB_RightClick(QPoint(x - w->tvwDB->viewport()->x(), 5));
            QApplication::processEvents();
        };
        rightClickAt(2, 100);
        QCOMPARE(shown, 1);
        rightClickAt(2, 2360);   // at or past 2350 twips: no menu
        QCOMPARE(shown, 1);
        rightClickAt(1, 100);    // the root
        rightClickAt(3, 100);    // a detail line
        QCOMPARE(shown, 1);
    }

    void doubleClickPlaysTheTableAndShowsTheNewCount()
    {
        Fixture f;
        f.env.ctx.simulatorPath = QStringLiteral("/bin/true");
        auto w = f.window();
        w->tvwDB->setCurrentItem(w->nodeAt(2));   // Fav, whose file exists
        QCOMPARE(w->statusText(3), QStringLiteral("Times Played: 0  "));
        w->tvwDB_DblClick();
        QCOMPARE(f.env.column(1, QStringLiteral("TimesPlayed")).toInt(), 1);
        QCOMPARE(w->statusText(3), QStringLiteral("Times Played: 1  "));

        w->tvwDB->setCurrentItem(w->nodeAt(9));   // Gone: its file is missing, nothing starts
        w->tvwDB_DblClick();
        QCOMPARE(f.env.column(3, QStringLiteral("TimesPlayed")).toInt(), 0);
        w->tvwDB->setCurrentItem(w->nodeAt(3));   // a detail line
        w->tvwDB_DblClick();
        QCOMPARE(f.env.column(1, QStringLiteral("TimesPlayed")).toInt(), 1);
    }

    void saveWithADetailLineSelectedKeepsUntouchedTextsExactly()
    {
        Fixture f;
        const QString notes = QStringLiteral("one\rtwo\u00a0three\nfour");
        const QString rules = QStringLiteral("a\r\nc\nd");
        QVERIFY(f.env.db->execute(QStringLiteral("UPDATE Tables SET Notes = ?, RulesText = ? WHERE ID = 1"),
                                  {notes, rules}));
        f.env.ctx.simulatorPath = QStringLiteral("/bin/true");
        auto w = f.window();
        w->tvwDB->setCurrentItem(w->nodeAt(2));   // Fav
        w->tvwDB->setCurrentItem(w->nodeAt(4));   // its "Author: " line: the panel keeps Fav
        QCOMPARE(w->detailText(2), QStringLiteral("Fav"));
        w->setDetailText(4, QStringLiteral("Pat"));
        w->cmdChange_Click();
        QCOMPARE(f.env.prompts.count(), 0);                     // no failure after a good save
        QCOMPARE(w->detailText(2), QStringLiteral("Fav"));     // filled again, not emptied
        QCOMPARE(f.env.column(1, QStringLiteral("Author")).toString(), QStringLiteral("Pat"));
        QCOMPARE(f.env.column(1, QStringLiteral("Notes")).toString(), notes);
        QCOMPARE(f.env.column(1, QStringLiteral("RulesText")).toString(), rules);

        w->setDetailText(4, QStringLiteral("Other"));
        w->details()->cmdCancel_Click();
        QCOMPARE(f.env.prompts.count(), 0);
        QCOMPARE(w->detailText(4), QStringLiteral("Pat"));
        QVERIFY(!w->details()->isDirty());
    }

    void writesItsSettingsAtClose()
    {
        Fixture f;
        {
            auto w = f.window();
            w->lblDirection_Click();
            chooseFilter(*w, QStringLiteral("Company"));
            w->cboFilterDet->setEditText(QStringLiteral("Bally"));
            w->cmdOperator_Click();   // ">"
            QVERIFY(w->close());
        }
        QCOMPARE(f.env.settings->read(QStringLiteral("DIRECTION")), QStringLiteral("Desc"));
        QCOMPARE(f.env.settings->read(QStringLiteral("FILTER")), QStringLiteral("Company"));
        QCOMPARE(f.env.settings->read(QStringLiteral("SUB")), QStringLiteral("Bally"));
        // The operator written is the one last applied, not the caption.
        QCOMPARE(f.env.settings->read(QStringLiteral("OPERATOR")), QStringLiteral("="));
        QCOMPARE(f.env.settings->read(QStringLiteral("WIDTH")), QStringLiteral("9570"));
        QCOMPARE(f.env.settings->read(QStringLiteral("HEIGHT")), QStringLiteral("6885"));
        QCOMPARE(f.env.settings->read(QStringLiteral("WINDOWSTATE")), QStringLiteral("0"));
    }
};

LUDORA_TEST_MAIN(TestFrmPinball)
#include "test_frmpinball.moc"
