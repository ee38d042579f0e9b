// How the main window holds together on screen: status panels that fit, the
// alert that moves nothing, the value box's Enter, Refresh Tree's disabled look.

#include "browser/ui/detailspanel.h"
#include "browser/ui/frmpinball.h"
#include "browser/ui/cataloguetreemodel.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "ui/elidinglabel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

using namespace ludora;
using namespace ludora::test;

namespace {

struct Fixture {
    TestEnvironment env;

    explicit Fixture(const QString& longName = QStringLiteral("Addams of the Arabian Knights Deluxe Edition"))
    {
        add(QStringLiteral("Fav"), QStringLiteral("Williams"), 7, QStringLiteral("2024-12-18 17:45:12"));
        add(longName, QStringLiteral("Bally"), 12345, QStringLiteral("2024-09-28 23:58:58"));
        add(QStringLiteral("Xenon"), QStringLiteral("Williams"), 0, QString());
    }
    void add(const QString& name, const QString& company, int plays, const QString& lastPlayed)
    {
        QVariantMap m;
        m.insert(QStringLiteral("DisplayName"), name);
        m.insert(QStringLiteral("FileName"), env.writeFile(QStringLiteral("tables/%1.vpt").arg(name), "x"));
        m.insert(QStringLiteral("Company"), company);
        m.insert(QStringLiteral("TimesPlayed"), plays);
        if (!lastPlayed.isEmpty())
            m.insert(QStringLiteral("LastPlayed"), lastPlayed);
        env.insertTable(m);
    }
    // The window at its first-run size, on screen.
    std::unique_ptr<frmPinball> window()
    {
        auto w = std::make_unique<frmPinball>(env.ctx);
        w->setModalRunner([](QDialog&) { return 0; });
        w->load();
        w->show();
        QApplication::processEvents();
        return w;
    }
};

QString textOf(const QModelIndex& node)
{
    return node.data(Qt::DisplayRole).toString();
}

// The table node of that display name.
QModelIndex tableNode(const frmPinball& w, const QString& name)
{
    for (int p = 2; p <= w.nodeCount(); p += 7)
        if (textOf(w.nodeAt(p)) == name)
            return w.nodeAt(p);
    return {};
}

void selectTable(frmPinball& w, const QString& name)
{
    const QModelIndex node = tableNode(w, name);
    QVERIFY(node.isValid());
    w.tvwDB->setCurrentIndex(node);
    QApplication::processEvents();
}

QString shownText(const QLabel* panel)
{
    if (auto* eliding = qobject_cast<const ElidingLabel*>(panel))
        return eliding->shownText();
    return panel->fontMetrics().elidedText(panel->text(), Qt::ElideRight, panel->contentsRect().width());
}

QRect inWindow(const QWidget* widget)
{
    return {widget->mapTo(widget->window(), QPoint()), widget->size()};
}

} // namespace

class TestMainWindowFinish : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // At the default size every status text shows whole, the widest date of
    // the locale included; only a table name too long for its panel is cut, in
    // the middle, and its tool-tip holds the whole name.
    void statusTextsFitAtTheDefaultSize_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("played in December") << "Fav";
        QTest::newRow("many plays, long name") << "Addams of the Arabian Knights Deluxe Edition";
        QTest::newRow("never played") << "Xenon";
        QTest::newRow("a short name") << "Count Down";
    }
    void statusTextsFitAtTheDefaultSize()
    {
        QFETCH(QString, table);
        Fixture f;
        if (table == QLatin1String("Count Down"))
            f.add(table, QStringLiteral("Williams"), 5, QStringLiteral("2024-11-02 09:15:00"));
        auto w = f.window();
        selectTable(*w, table);
        QCOMPARE(w->statusText(2), QStringLiteral("Current Table: ") + table + QStringLiteral("  "));
        for (int panel : {1, 3, 4}) {
            const QLabel* label = w->sbrDB[size_t(panel - 1)];
            QVERIFY2(!label->text().isEmpty(), qPrintable(QString::number(panel)));
            QCOMPARE(shownText(label), label->text());
        }
        const auto* name = qobject_cast<const ElidingLabel*>(w->sbrDB[1]);
        QVERIFY(name);
        QCOMPARE(name->toolTip(), w->statusText(2).trimmed());
        if (table.size() < 12) {
            QCOMPARE(name->shownText(), name->text());
        } else {
            const QString shown = name->shownText();
            // The caption stays whole; the name keeps its first and last letters.
            QVERIFY2(shown.startsWith(QLatin1String("Current Table: A")), qPrintable(shown));
            QVERIFY(shown.contains(QChar(0x2026)));
            QVERIFY(shown.endsWith(QLatin1Char('n')));
            QVERIFY(name->fontMetrics().horizontalAdvance(shown) <= name->contentsRect().width());
        }
    }

    // The first keystroke in a box shows the alert in a place kept for it: the
    // tab control, the notes box under the tree and the tree stay where they were.
    void alertBarMovesNothing()
    {
        Fixture f;
        auto w = f.window();
        selectTable(*w, QStringLiteral("Fav"));
        DetailsPanel* panel = w->details();
        panel->DetTab->setCurrentIndex(3);
        QApplication::processEvents();
        const QRect tabs = inWindow(panel->DetTab);
        const QRect notes = inWindow(w->lblComments);
        const QRect tree = inWindow(w->tvwDB);
        QVERIFY(w->pnlAlert->isHidden());

        auto* author = qobject_cast<QLineEdit*>(panel->txtDet[4]);
        author->setFocus();
        QTest::keyClick(author, Qt::Key_X);
        QApplication::processEvents();
        QVERIFY(panel->isDirty());
        QVERIFY(w->pnlAlert->isVisible());
        QCOMPARE(inWindow(panel->DetTab), tabs);
        QCOMPARE(inWindow(w->lblComments), notes);
        QCOMPARE(inWindow(w->tvwDB), tree);
        // The alert stands above the tabs, inside the room kept for it.
        QVERIFY(inWindow(w->pnlAlert).bottom() < tabs.top());

        panel->cmdCancel_Click();
        QApplication::processEvents();
        QVERIFY(w->pnlAlert->isHidden());
        QCOMPARE(inWindow(panel->DetTab), tabs);
    }

    // Enter in the value box (and in the order box) applies the selection as
    // Refresh Tree does.
    void enterInTheValueBoxApplies_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterInTheValueBoxApplies()
    {
        QFETCH(int, key);
        Fixture f;
        auto w = f.window();
        QCOMPARE(w->nodeCount(), 22);
        w->cboFilter->setCurrentIndex(w->cboFilter->findData(QStringLiteral("Company")));
        w->cboFilter_Click();
        QVERIFY(w->selectionChangedMarked());
        QLineEdit* value = w->cboFilterDet->lineEdit();
        value->setFocus();
        value->clear();
        QTest::keyClicks(value, QStringLiteral("Bally"));
        QTest::keyClick(value, Qt::Key(key));
        QCOMPARE(w->nodeCount(), 8);
        QCOMPARE(textOf(w->nodeAt(1)), QStringLiteral("Company = Bally"));
        QCOMPARE(w->appliedFilter(), QStringLiteral("Company"));
        QCOMPARE(w->appliedValue(), QStringLiteral("Bally"));
        QVERIFY(!w->selectionChangedMarked());

        // The order box too: Times Played, highest first.
        w->cboFilter->setCurrentIndex(w->cboFilter->findData(QStringLiteral("All")));
        w->cboFilter_Click();
        w->lblDirection_Click(); // Desc
        QLineEdit* order = w->cboOrder->lineEdit();
        order->setFocus();
        order->selectAll();
        QTest::keyClicks(order, QStringLiteral("Times Played"));
        QTest::keyClick(order, Qt::Key(key));
        QCOMPARE(w->nodeCount(), 22);
        QCOMPARE(textOf(w->nodeAt(2)), QStringLiteral("Addams of the Arabian Knights Deluxe Edition"));
        QVERIFY(!w->selectionChangedMarked());
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    // Tab walks the window in the order it reads: the filter bar left to
    // right, the tree, Play under it, then the details pages.
    void tabOrderFollowsTheLayout()
    {
        Fixture f;
        auto w = f.window();
        w->cboFilter->setCurrentIndex(w->cboFilter->findData(QStringLiteral("Company")));
        w->cboFilter_Click(); // the operator and the value box are showing
        QApplication::processEvents();
        const QList<QWidget*> expected = {w->cboFilter,    w->cmdOperator, w->cboFilterDet, w->cboOrder,
                                          w->lblDirection, w->cmdGo,       w->tvwDB,        w->cmdPlay};
        w->cboFilter->setFocus();
        QList<QWidget*> visited;
        QWidget* at = w->cboFilter;
        for (int i = 0; i < 40 && visited.size() < expected.size() + 1; ++i) {
            if (!visited.contains(at)
                && (expected.contains(at) || at->parentWidget() == w->details()->DetTab
                    || at == w->details()->DetTab->tabBar()))
                visited.append(at);
            at = at->nextInFocusChain();
            while (at != w->cboFilter && (!at->isVisibleTo(w.get()) || !(at->focusPolicy() & Qt::TabFocus)))
                at = at->nextInFocusChain();
        }
        QCOMPARE(visited.mid(0, expected.size()), expected);
        QCOMPARE(visited.value(expected.size()), static_cast<QWidget*>(w->details()->DetTab->tabBar()));
    }

    // A disabled Refresh Tree looks the same, pending selection or not.
    void disabledRefreshTreeLosesThePendingLook()
    {
        Fixture f;
        auto w = f.window();
        w->MarkSelectionChanged(true);
        const QImage pendingEnabled = w->cmdGo->grab().toImage();
        w->setBrowsingEnabled(false);
        const QImage pendingDisabled = w->cmdGo->grab().toImage();
        w->MarkSelectionChanged(false);
        const QImage plainDisabled = w->cmdGo->grab().toImage();
        QVERIFY(!w->cmdGo->isEnabled());
        QVERIFY(pendingEnabled != pendingDisabled);
        QCOMPARE(pendingDisabled, plainDisabled);
    }

    // The toolbar is laid out for its widest look: the pending (bold) Refresh
    // Tree and any order field leave the Order box where it was, at the default
    // font and a larger one.
    void toolbarKeepsItsPlace_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("default font") << 0;
        QTest::newRow("larger font") << 14;
    }
    void toolbarKeepsItsPlace()
    {
        QFETCH(int, pointSize);
        const QFont before = QApplication::font();
        if (pointSize > 0) {
            QFont larger = before;
            larger.setPointSize(pointSize);
            QApplication::setFont(larger);
        }
        {
            Fixture f;
            auto w = f.window();
            const int windowWidth = w->width();
            const QRect order = inWindow(w->ssOrder);
            const QRect go = inWindow(w->cmdGo);
            w->MarkSelectionChanged(true);
            QApplication::processEvents();
            QCOMPARE(inWindow(w->ssOrder), order);
            QCOMPARE(inWindow(w->cmdGo), go);
            for (int i = 0; i < w->cboOrder->count(); ++i) {
                w->cboOrder->setCurrentIndex(i);
                QApplication::processEvents();
                QCOMPARE(w->width(), windowWidth);
                QCOMPARE(inWindow(w->ssOrder), order);
            }
        }
        QApplication::setFont(before);
    }
};

LUDORA_TEST_MAIN(TestMainWindowFinish)
#include "test_mainwindowfinish.moc"
