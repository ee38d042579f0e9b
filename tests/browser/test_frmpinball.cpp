#include "browser/ui/detailspanel.h"
#include "catalogue/cataloguesql.h"
#include "browser/ui/frmpinball.h"
#include "ui/smallicons.h"
#include "browser/ui/cataloguetreemodel.h"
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
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QContextMenuEvent>
#include <QAction>
#include <QTreeView>
#include <QBrush>
#include <QFont>
#include <QIcon>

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

// A node's text, tag, key and icon as the tree answers them.
QString textOf(const QModelIndex& node)
{
    return node.data(Qt::DisplayRole).toString();
}
QString tagOf(const QModelIndex& node)
{
    return node.data(CatalogueTreeModel::TagRole).toString();
}
QString keyOf(const QModelIndex& node)
{
    return node.data(CatalogueTreeModel::KeyRole).toString();
}
QString imageKeyOf(const QModelIndex& node)
{
    return node.data(CatalogueTreeModel::ImageKeyRole).toString();
}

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
        QCOMPARE(tagOf(w->nodeAt(1)), QStringLiteral("X1"));
        QCOMPARE(textOf(w->nodeAt(1)), QStringLiteral("All"));
        QCOMPARE(imageKeyOf(w->nodeAt(1)), QStringLiteral("open"));
        QCOMPARE(w->statusText(1), QStringLiteral("3 Tables in list.  "));
        // Ordered by name: Fav, Gone, Mame at 2, 9, 16.
        QCOMPARE(textOf(w->nodeAt(2)), QStringLiteral("Fav"));
        QCOMPARE(imageKeyOf(w->nodeAt(2)), QStringLiteral("favorite"));
        QCOMPARE(keyOf(w->nodeAt(2)), QStringLiteral("X1"));
        QCOMPARE(tagOf(w->nodeAt(2)), f.favFile);
        QCOMPARE(textOf(w->nodeAt(9)), QStringLiteral("Gone"));
        QCOMPARE(imageKeyOf(w->nodeAt(9)), QStringLiteral("stop")); // missing file beats favourite
        QCOMPARE(imageKeyOf(w->nodeAt(16)), QStringLiteral("mame"));
        QCOMPARE(textOf(w->nodeAt(3)), QStringLiteral("File Date: 4/6/02 10:30:00 AM"));
        QCOMPARE(textOf(w->nodeAt(4)), QStringLiteral("Author: "));
        QCOMPARE(textOf(w->nodeAt(5)), QStringLiteral("Company: Williams"));
        QCOMPARE(textOf(w->nodeAt(7)), QStringLiteral("Last Played: "));
        QCOMPARE(textOf(w->nodeAt(8)), QStringLiteral("Date Added: 3/15/24"));
        QCOMPARE(tagOf(w->nodeAt(8)), QStringLiteral("X"));
        QVERIFY(!w->tvwDB->isExpanded(w->nodeAt(2)));
        QVERIFY(!w->selectionChangedMarked());
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    // A large tree tests its files on several threads: each table still gets
    // the icon of its own file (here every third file is there).
    void largeTreeMarksEachMissingFile()
    {
        TestEnvironment env;
        constexpr int tables = 5000;
        {
            Transaction t(*env.db);
            for (int i = 0; i < tables; ++i) {
                const QString relative = QStringLiteral("tables/T%1.vpt").arg(i, 4, 10, QLatin1Char('0'));
                const QString file = i % 3 == 0 ? env.writeFile(relative, "x") : env.path(relative);
                QVERIFY(CatalogueSql::execute(*env.db,
                                              QStringLiteral("INSERT INTO Tables (DisplayName, FileName, DateAdded)"
                                                             " VALUES (?, ?, '2024-03-15 00:00:00')"),
                                              {QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')), file}));
            }
            QVERIFY(t.commit());
        }
        frmPinball w(env.ctx);
        w.setModalRunner([](QDialog&) { return 0; });
        w.load();
        QCOMPARE(w.nodeCount(), 1 + tables * 7);
        for (int i = 0; i < tables; ++i) {
            const QModelIndex node = w.nodeAt(2 + i * 7);
            QCOMPARE(textOf(node), QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')));
            QCOMPARE(imageKeyOf(node), i % 3 == 0 ? QStringLiteral("pinball") : QStringLiteral("stop"));
        }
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
        QCOMPARE(captions,
                 (QStringList{QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>"), QStringLiteral("="),
                              QStringLiteral(">")}));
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
        QCOMPARE(textOf(w->nodeAt(2)), QStringLiteral("Mame"));
        QVERIFY(!w->selectionChangedMarked());
    }

    void invalidValueKeepsTheTreeEmptyAndRefusesClose_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("file date") << "FileDate"
                                   << "Please enter a valid date";
        QTest::newRow("date added") << "DateAdded"
                                    << "Please enter a valid date";
        QTest::newRow("times played") << "TimesPlayed"
                                      << "Please enter a valid number";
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
        w->tvwDB->setCurrentIndex(w->nodeAt(2));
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

    // The capture saves into the shown record: with no table selected (as after
    // the first scan), the root or a detail line, F2 and the menu open nothing.
    void captureNeedsASelectedTable_data()
    {
        QTest::addColumn<int>("position"); // 0: nothing selected
        QTest::newRow("nothing selected") << 0;
        QTest::newRow("root") << 1;
        QTest::newRow("detail line") << 3;
    }
    void captureNeedsASelectedTable()
    {
        QFETCH(int, position);
        Fixture f;
        auto w = f.window();
        w->tvwDB->setCurrentIndex(position ? w->nodeAt(position) : QModelIndex());
        w->tvwDB_NodeClick();
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
        // A capture window that opens anyway is closed again and counted.
        int opened = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("frmPicture") && top->isVisible()) {
                    ++opened;
                    static_cast<QDialog*>(top)->reject();
                }
        });
        closer.start(0);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &release);
        w->mnuClip->trigger();
        QCOMPARE(opened, 0);
        QCOMPARE(f.env.prompts.count(), 0);
        QVERIFY(w->mnuFile->isEnabled());
        QVERIFY(w->close());
    }

    // A changed state with no record shown has nothing to save or cancel: the
    // window still closes.
    void closeWorksWhenNoRecordIsShown()
    {
        Fixture f;
        auto w = f.window();
        w->tvwDB->setCurrentIndex(QModelIndex());
        w->details()->ClearDetails();
        w->setDetailText(7, f.favFile);
        QVERIFY(!w->mnuFile->isEnabled());
        QVERIFY(w->close());
    }

    // The desktop's keys: F1 the manual, Ctrl+Q quit, Ctrl+S saves the changed
    // record, the Menu key (Shift+F10) opens the table's popup.
    void desktopKeys()
    {
        Fixture f;
        auto w = f.window();
        QCOMPARE(w->mnuHelpContents->shortcut(), QKeySequence(QKeySequence::HelpContents));
        QCOMPARE(w->mnuExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        w->tvwDB->setCurrentIndex(w->nodeAt(2));
        w->tvwDB_NodeClick();
        w->setDetailText(4, QStringLiteral("Keyboard Author"));
        QVERIFY(!w->mnuFile->isEnabled());
        auto* save = w->findChild<QAction*>(QStringLiteral("saveRecord"));
        QVERIFY(save);
        QCOMPARE(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        save->trigger();
        QVERIFY(w->mnuFile->isEnabled());
        QCOMPARE(f.env.column(1, QStringLiteral("Author")).toString(), QStringLiteral("Keyboard Author"));

        w->show();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1), w->tvwDB->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(w->tvwDB, &menuKey);
        QVERIFY(w->mnufavorites->isVisible());
        w->mnufavorites->hide();
        // Not on the root.
        w->tvwDB->setCurrentIndex(w->nodeAt(1));
        QApplication::sendEvent(w->tvwDB, &menuKey);
        QVERIFY(!w->mnufavorites->isVisible());
    }

    // Under a dark scheme the root node and the alert bar keep their text
    // readable: far enough in lightness from what they are drawn on.
    void coloursReadInADarkScheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void coloursReadInADarkScheme()
    {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        QPalette scheme = before;
        if (dark) {
            scheme.setColor(QPalette::Window, QColor(45, 45, 48));
            scheme.setColor(QPalette::Base, QColor(30, 30, 32));
            scheme.setColor(QPalette::Text, QColor(230, 230, 230));
            scheme.setColor(QPalette::WindowText, QColor(230, 230, 230));
            scheme.setColor(QPalette::Link, QColor(110, 170, 255));
        }
        QApplication::setPalette(scheme);
        {
            Fixture f;
            auto w = f.window();
            const QColor root = w->nodeAt(1).data(Qt::ForegroundRole).value<QBrush>().color();
            QVERIFY(std::abs(root.lightnessF() - scheme.color(QPalette::Base).lightnessF()) > 0.3);
            w->tvwDB->setCurrentIndex(w->nodeAt(2));
            w->tvwDB_NodeClick();
            w->setDetailText(4, QStringLiteral("x"));
            const QString sheet = w->pnlAlert->styleSheet();
            const QRegularExpression colours(QStringLiteral("color: (#[0-9a-f]{6}).*background: (#[0-9a-f]{6})"));
            const QRegularExpressionMatch m = colours.match(sheet);
            QVERIFY2(m.hasMatch(), qPrintable(sheet));
            QVERIFY(std::abs(QColor(m.captured(1)).lightnessF() - QColor(m.captured(2)).lightnessF()) > 0.25);
            QCOMPARE(QColor(m.captured(2)).lightnessF() < 0.5, dark);
        }
        QApplication::setPalette(before);
    }

    void closeIsRefusedSilentlyWhileARecordIsBeingEdited()
    {
        Fixture f;
        auto w = f.window();
        w->tvwDB->setCurrentIndex(w->nodeAt(2));
        w->tvwDB_NodeClick();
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
        chooseFilter(*w, QStringLiteral("Author")); // every author is null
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
        QCOMPARE(textOf(w->nodeAt(1)), QStringLiteral("Company = Bally"));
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
        QCOMPARE(w->nodeCount(), 15); // Bally and Williams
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

    // The remembered position selects whatever node stands there now: a table
    // (shown in the panel), a detail line (its table opened to show it, the
    // panel left empty), the root, or nothing past the last node.
    void selectsTheRememberedNode_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("a table") << 16 << 16 << "Mame"
                                 << "Mame";
        QTest::newRow("the first table") << 2 << 2 << "Fav"
                                         << "Fav";
        QTest::newRow("a missing table's detail line") << 13 << 13 << "Year: "
                                                       << "";
        QTest::newRow("the last detail line") << 22 << 22 << "Date Added: 3/15/24"
                                              << "";
        QTest::newRow("the root") << 1 << 1 << "All"
                                  << "";
        QTest::newRow("past the last node") << 23 << 0 << ""
                                            << "";
        QTest::newRow("far past it") << 400 << 0 << ""
                                     << "";
    }
    void selectsTheRememberedNode()
    {
        QFETCH(int, position);
        QFETCH(int, selected);
        QFETCH(QString, text);
        QFETCH(QString, shownName);
        Fixture f;
        f.env.settings->write(QStringLiteral("LASTPLAY"), QString::number(position));
        auto w = f.window();
        QCOMPARE(w->selectedNodeIndex(), selected);
        QCOMPARE(w->selectedNodeText(), text);
        QCOMPARE(w->detailText(2), shownName);
        if (selected > 0)
            QVERIFY(w->tvwDB->selectionModel()->isSelected(w->nodeAt(selected)));
        const QModelIndex node = w->nodeAt(position);
        if (node.isValid() && node.parent().isValid())
            QVERIFY(w->tvwDB->isExpanded(node.parent())); // scrolled into view
        // Kept as it was when it names no table node, and written back at close.
        QVERIFY(w->close());
        QCOMPARE(f.env.settings->read(QStringLiteral("LASTPLAY")), QString::number(position));
    }

    // A table's six detail lines are there when it is expanded, by mouse or
    // keyboard, with the texts, tags, icon and positions of the nodes after it;
    // a table whose file is missing has them too.
    void detailLinesAppearWhenATableIsExpanded_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("lines");
        // Every table of the fixture has the same dates and no author, year or play.
        const auto linesOf = [](const QString& company) {
            return QStringList{QStringLiteral("File Date: 4/6/02 10:30:00 AM"),
                               QStringLiteral("Author: "),
                               QStringLiteral("Company: ") + company,
                               QStringLiteral("Year: "),
                               QStringLiteral("Last Played: "),
                               QStringLiteral("Date Added: 3/15/24")};
        };
        QTest::newRow("favourite") << 2 << "favorite" << linesOf(QStringLiteral("Williams"));
        QTest::newRow("missing file") << 9 << "stop" << linesOf(QStringLiteral("Stern"));
        QTest::newRow("VPinMAME") << 16 << "mame" << linesOf(QStringLiteral("Bally"));
    }
    void detailLinesAppearWhenATableIsExpanded()
    {
        QFETCH(int, position);
        QFETCH(QString, icon);
        QFETCH(QStringList, lines);
        Fixture f;
        auto w = f.window();
        w->resize(900, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QModelIndex table = w->nodeAt(position);
        QCOMPARE(imageKeyOf(table), icon);
        QVERIFY(!w->tvwDB->isExpanded(table));
        // Collapsed, the next line down is the next table (or nothing after the last).
        QCOMPARE(w->tvwDB->indexBelow(table), w->nodeAt(position + 7));

        w->tvwDB->setFocus();
        w->tvwDB->setCurrentIndex(table);
        QTest::keyClick(w->tvwDB, Qt::Key_Right); // opens the table
        QVERIFY(w->tvwDB->isExpanded(table));
        QCOMPARE(w->treeModel()->rowCount(table), 6);
        QStringList shown;
        for (int line = 0; line < 6; ++line) {
            const QModelIndex detail = w->treeModel()->index(line, 0, table);
            QCOMPARE(detail, w->nodeAt(position + 1 + line));
            QCOMPARE(detail.parent(), table);
            QCOMPARE(detail.data(CatalogueTreeModel::PositionRole).toInt(), position + 1 + line);
            QCOMPARE(tagOf(detail), QStringLiteral("X"));
            QCOMPARE(keyOf(detail), QString());
            QCOMPARE(imageKeyOf(detail), QStringLiteral("detail"));
            QVERIFY(!w->treeModel()->hasChildren(detail));
            QVERIFY(w->tvwDB->visualRect(detail).isValid()); // drawn in the tree
            shown << textOf(detail);
        }
        QCOMPARE(shown, lines);

        // Down walks into the lines; the panel keeps the table; Enter on a line starts nothing.
        QApplication::processEvents();
        const QString name = w->detailText(2);
        QTest::keyClick(w->tvwDB, Qt::Key_Down);
        QCOMPARE(w->selectedNodeIndex(), position + 1);
        QCOMPARE(w->selectedNodeTag(), QStringLiteral("X"));
        QCOMPARE(w->selectedNodeText(), lines.first());
        QCOMPARE(w->detailText(2), name);
        QTest::keyClick(w->tvwDB, Qt::Key_Return);
        QVERIFY(!w->isMinimized());
        // Left goes back to the table, Left again closes it.
        QTest::keyClick(w->tvwDB, Qt::Key_Left);
        QCOMPARE(w->selectedNodeIndex(), position);
        QTest::keyClick(w->tvwDB, Qt::Key_Left);
        QVERIFY(!w->tvwDB->isExpanded(table));
        QCOMPARE(w->tvwDB->indexBelow(table), w->nodeAt(position + 7));
    }

    // The root shows "open" while it is expanded and "closed" while collapsed.
    void rootIconFollowsItsState()
    {
        Fixture f;
        auto w = f.window();
        const QModelIndex root = w->nodeAt(1);
        QVERIFY(w->tvwDB->isExpanded(root));
        QCOMPARE(imageKeyOf(root), QStringLiteral("open"));
        w->tvwDB->collapse(root);
        QCOMPARE(imageKeyOf(root), QStringLiteral("closed"));
        QCOMPARE(w->tvwDB->indexBelow(root), QModelIndex());
        w->tvwDB->expand(root);
        QCOMPARE(imageKeyOf(root), QStringLiteral("open"));
        QCOMPARE(w->tvwDB->indexBelow(root), w->nodeAt(2));
        // The root's text is bold and in the palette's link colour (blue in a
        // light scheme); a table's is not.
        QVERIFY(root.data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(root.data(Qt::ForegroundRole).value<QBrush>().color(), QPalette().color(QPalette::Link));
        QVERIFY(!w->nodeAt(2).data(Qt::FontRole).isValid());
        // Every node of one kind draws the same icon.
        const auto iconOf = [&](int position) {
            return w->nodeAt(position).data(Qt::DecorationRole).value<QIcon>().cacheKey();
        };
        QCOMPARE(iconOf(3), iconOf(22));
        QCOMPARE(iconOf(3), SmallIcons::icon(QStringLiteral("detail")).cacheKey());
        QCOMPARE(iconOf(9), SmallIcons::icon(QStringLiteral("stop")).cacheKey());
    }

    // Refresh Tree builds every node again: the old selection is gone, the keys
    // and positions name the tables in the new order, a new selection works, and
    // the remembered position survives the rebuild.
    void selectionAndKeysAfterRefreshTree()
    {
        Fixture f;
        auto w = f.window();
        w->tvwDB->setCurrentIndex(w->nodeAt(16)); // Mame, ID 2
        QCOMPARE(w->detailText(2), QStringLiteral("Mame"));
        QCOMPARE(keyOf(w->nodeAt(16)), QStringLiteral("X2"));

        w->lblDirection_Click(); // Desc: Mame, Gone, Fav
        w->cmdGO_Click();
        QCOMPARE(w->nodeCount(), 22);
        QCOMPARE(w->selectedNodeIndex(), 0);
        QVERIFY(!w->tvwDB->selectionModel()->hasSelection());
        QCOMPARE(w->detailText(2), QString()); // emptied by the apply
        const QStringList expected = {QStringLiteral("X2"), QStringLiteral("X3"), QStringLiteral("X1")};
        QStringList keys;
        for (int p = 2; p <= w->nodeCount(); p += 7) {
            keys << keyOf(w->nodeAt(p));
            QCOMPARE(w->treeModel()->keyOf(w->nodeAt(p)), keys.last());
            QCOMPARE(w->nodeAt(p).parent(), w->nodeAt(1));
        }
        QCOMPARE(keys, expected);
        QCOMPARE(tagOf(w->nodeAt(16)), f.favFile);
        QCOMPARE(imageKeyOf(w->nodeAt(16)), QStringLiteral("favorite"));

        w->tvwDB->setCurrentIndex(w->nodeAt(16));
        QCOMPARE(w->selectedNodeIndex(), 16);
        QCOMPARE(w->selectedNodeText(), QStringLiteral("Fav"));
        QCOMPARE(w->detailText(2), QStringLiteral("Fav"));
        QCOMPARE(w->detailText(0), QStringLiteral("1"));
        // What the record editor changes on the selected node.
        w->setSelectedNodeIcon(QStringLiteral("pinball"));
        const QString moved = f.env.path(QStringLiteral("tables/Moved.vpt"));
        w->setSelectedNodeTag(moved);
        QCOMPARE(imageKeyOf(w->nodeAt(16)), QStringLiteral("pinball"));
        QCOMPARE(tagOf(w->nodeAt(16)), moved);
        QCOMPARE(w->selectedNodeTag(), moved);
        QCOMPARE(tagOf(w->nodeAt(9)), f.env.path(QStringLiteral("tables/Gone.vpt"))); // others keep theirs
        w->tvwDB->setCurrentIndex(w->nodeAt(1)); // the root: its tag and icon stay
        w->setSelectedNodeTag(moved);
        QCOMPARE(w->selectedNodeTag(), QStringLiteral("X1"));

        QVERIFY(w->close());
        QCOMPARE(f.env.settings->read(QStringLiteral("LASTPLAY")), QStringLiteral("16"));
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
            w->tvwDB->setCurrentIndex(w->nodeAt(position));
            QTimer::singleShot(0, w->mnufavorites, &QMenu::close);
            const int x = int(xTwips * w->logicalDpiX() / 1440.0);
            w->tvwDB_RightClick(QPoint(x - w->tvwDB->viewport()->x(), 5));
            QApplication::processEvents();
        };
        rightClickAt(2, 100);
        QCOMPARE(shown, 1);
        rightClickAt(2, 2360); // at or past 2350 twips: no menu
        QCOMPARE(shown, 1);
        rightClickAt(1, 100); // the root
        rightClickAt(3, 100); // a detail line
        QCOMPARE(shown, 1);
    }

    void doubleClickPlaysTheTableAndShowsTheNewCount()
    {
        Fixture f;
        f.env.ctx.simulatorPath = QStringLiteral("/bin/true");
        auto w = f.window();
        w->tvwDB->setCurrentIndex(w->nodeAt(2)); // Fav, whose file exists
        QCOMPARE(w->statusText(3), QStringLiteral("Times Played: 0  "));
        w->tvwDB_DblClick();
        QCOMPARE(f.env.column(1, QStringLiteral("TimesPlayed")).toInt(), 1);
        QCOMPARE(w->statusText(3), QStringLiteral("Times Played: 1  "));

        w->tvwDB->setCurrentIndex(w->nodeAt(9)); // Gone: its file is missing, nothing starts
        w->tvwDB_DblClick();
        QCOMPARE(f.env.column(3, QStringLiteral("TimesPlayed")).toInt(), 0);
        w->tvwDB->setCurrentIndex(w->nodeAt(3)); // a detail line
        w->tvwDB_DblClick();
        QCOMPARE(f.env.column(1, QStringLiteral("TimesPlayed")).toInt(), 1);
    }

    void saveWithADetailLineSelectedKeepsUntouchedTextsExactly()
    {
        Fixture f;
        const QString notes = QStringLiteral("one\rtwo\u00a0three\nfour");
        const QString rules = QStringLiteral("a\r\nc\nd");
        QVERIFY(CatalogueSql::execute(
            *f.env.db, QStringLiteral("UPDATE Tables SET Notes = ?, RulesText = ? WHERE ID = 1"), {notes, rules}));
        f.env.ctx.simulatorPath = QStringLiteral("/bin/true");
        auto w = f.window();
        w->tvwDB->setCurrentIndex(w->nodeAt(2)); // Fav
        w->tvwDB->setCurrentIndex(w->nodeAt(4)); // its "Author: " line: the panel keeps Fav
        QCOMPARE(w->detailText(2), QStringLiteral("Fav"));
        w->setDetailText(4, QStringLiteral("Pat"));
        w->cmdChange_Click();
        QCOMPARE(f.env.prompts.count(), 0); // no failure after a good save
        QCOMPARE(w->detailText(2), QStringLiteral("Fav")); // filled again, not emptied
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
            w->cmdOperator_Click(); // ">"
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
