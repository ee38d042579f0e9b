// The review window on a small VPS database: identification off the
// user-interface thread, the verdict filter and sort, Accept All Sure, the
// choice of another candidate (by slot and through the row's drop-down),
// reject, the overwrite option, Apply in one go and the tree rebuilt.

#include "browser/ui/frmpinball.h"
#include "support/fakemainwindow.h"
#include "support/localhttpserver.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vps/ui/frmidentify.h"
#include "vps/ui/identifymodel.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

using namespace ludora;
using ludora::test::FakeMainWindow;
using ludora::test::TestEnvironment;

namespace {

// Two machines called Star Trek, told apart only by year and maker.
const char* const kVpsDb = R"([
{"id":"g-fp","name":"Firepower","manufacturer":"Williams","year":1980,"type":"SS","tableFiles":[
  {"id":"t-fp1","authors":["JPSalas"],"version":"1.2","tableFormat":"VPX"},
  {"id":"t-fp2","authors":["Other"],"version":"1.0","tableFormat":"FP"}]},
{"id":"g-st79","name":"Star Trek","manufacturer":"Bally","year":1979,"tableFiles":[
  {"id":"t-st79","authors":["Alpha"],"version":"1.0","tableFormat":"VPX"}]},
{"id":"g-st91","name":"Star Trek","manufacturer":"Data East","year":1991,"tableFiles":[
  {"id":"t-st91","authors":["Beta","Gamma"],"version":"2.0","tableFormat":"VPX"}]},
{"id":"g-gor","name":"Gorgar","manufacturer":"Williams","year":1979,"tableFiles":[
  {"id":"t-gor","authors":["Delta"],"version":"1.0","tableFormat":"VPX"}]}
])";

struct Fixture {
    TestEnvironment env;
    FakeMainWindow main;
    qint64 firepower = 0; // sure: name, maker, year, author and version in the file name
    qint64 starTrek = 0; // ambiguous: the name alone
    qint64 unknown = 0; // none
    qint64 starTrek91 = 0; // sure: the year tells it apart

    Fixture()
    {
        env.writeFile(QStringLiteral("vpsdb.json"), kVpsDb);
        firepower = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Firepower")},
             {QStringLiteral("FileName"), QStringLiteral("/t/Firepower (Williams 1980) JPSalas 1.2.vpx")},
             {QStringLiteral("Author"), QStringLiteral("Me")}});
        starTrek = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Star Trek")},
                                    {QStringLiteral("FileName"), QStringLiteral("/t/Star Trek.vpx")}});
        unknown = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Zzyzx Qqq")},
                                   {QStringLiteral("FileName"), QStringLiteral("/t/Zzyzx Qqq.vpx")}});
        starTrek91 =
            env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Star Trek")},
                             {QStringLiteral("FileName"), QStringLiteral("/t/Star Trek (Data East 1991).vpx")}});
    }
    QString column(qint64 id, const char* name) const { return env.column(id, QLatin1String(name)).toString(); }
};

bool identify(frmIdentify& w)
{
    QSignalSpy done(&w, &frmIdentify::identifyFinished);
    w.startIdentify();
    return !done.isEmpty() || done.wait(60000);
}

const IdentifyModel::Row& rowOf(frmIdentify& w, qint64 id)
{
    return w.model()->row(w.model()->rowOfId(id));
}

} // namespace

class TestVpsIdentifyWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identifiesOffTheInterfaceThread()
    {
        Fixture f;
        frmIdentify w(f.env.ctx, &f.main);
        QVERIFY(!w.cmdApply->isEnabled());
        QSignalSpy done(&w, &frmIdentify::identifyFinished);
        w.startIdentify();
        // The work is on another thread: its result comes through the event loop.
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(!w.cmdAcceptSure->isEnabled());
        QVERIFY(!w.cmdCancelIdentify->isHidden());
        QVERIFY(done.wait(60000));
        QVERIFY(w.cmdCancelIdentify->isHidden());
        QCOMPARE(w.model()->rowCount(), 4);
        QCOMPARE(rowOf(w, f.firepower).match.verdict, VpsVerdict::Sure);
        QCOMPARE(rowOf(w, f.unknown).match.verdict, VpsVerdict::None);
        QVERIFY(rowOf(w, f.starTrek).match.verdict != VpsVerdict::Sure);
        const QModelIndex game = w.model()->index(w.model()->rowOfId(f.firepower), IdentifyModel::GameColumn);
        QCOMPARE(game.data().toString(), QStringLiteral("Firepower (Williams 1980)"));
        QCOMPARE(game.siblingAtColumn(IdentifyModel::ReleaseColumn).data().toString(), QStringLiteral("JPSalas, 1.2"));
        QCOMPARE(game.siblingAtColumn(IdentifyModel::VerdictColumn).data().toString(), QStringLiteral("sure"));
        QVERIFY(w.lblStatus->text().startsWith(QStringLiteral("4 tables:")));
        // Nothing is written before Apply.
        QVERIFY(f.column(f.firepower, "VPSGameID").isEmpty());
        QCOMPARE(f.main.goClicks, 0);
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    // Cancel: nothing is shown or written, and identifying again works.
    void cancelThenAgain()
    {
        Fixture f;
        frmIdentify w(f.env.ctx, &f.main);
        QSignalSpy done(&w, &frmIdentify::identifyFinished);
        w.startIdentify();
        w.cancelIdentify();
        QVERIFY(done.wait(60000));
        QCOMPARE(w.model()->rowCount(), 0);
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Identification was cancelled; nothing was changed."));
        QVERIFY(!w.cmdApply->isEnabled());
        QVERIFY(identify(w));
        QCOMPARE(w.model()->rowCount(), 4);
        QVERIFY(f.column(f.firepower, "VPSGameID").isEmpty());
    }

    void filterAndSortByVerdict_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("rows");
        QTest::newRow("all") << "" << 4;
        QTest::newRow("sure") << "sure" << 2;
        QTest::newRow("none") << "none" << 1;
    }
    void filterAndSortByVerdict()
    {
        QFETCH(QString, verdict);
        QFETCH(int, rows);
        Fixture f;
        frmIdentify w(f.env.ctx, &f.main);
        QVERIFY(identify(w));
        w.setVerdictFilter(verdict);
        QCOMPARE(w.proxy()->rowCount(), rows);
        QCOMPARE(w.cboVerdict->currentData().toString(), verdict);
        for (int r = 0; r < w.proxy()->rowCount(); ++r) {
            const QString shown = w.proxy()->index(r, IdentifyModel::VerdictColumn).data().toString();
            QVERIFY(verdict.isEmpty() || shown == verdict);
        }
        // Sorted by verdict, the rows that need a look come first and "none" last.
        w.tblMatches->sortByColumn(IdentifyModel::VerdictColumn, Qt::AscendingOrder);
        QCOMPARE(w.proxy()->index(0, IdentifyModel::VerdictColumn).data().toString(),
                 verdict.isEmpty() ? QStringLiteral("ambiguous") : verdict);
        QCOMPARE(w.proxy()->index(w.proxy()->rowCount() - 1, IdentifyModel::VerdictColumn).data().toString(),
                 verdict.isEmpty() ? QStringLiteral("none") : verdict);
        // A row without a proposal shows no game, but keeps its candidates to choose from.
        const QModelIndex none = w.model()->index(w.model()->rowOfId(f.unknown), IdentifyModel::GameColumn);
        QCOMPARE(none.data().toString(), QString());
        QCOMPARE(none.data(IdentifyModel::ChosenRole).toInt(), -1);
    }

    // Accept All Sure, Apply: the sure rows get their ids and fill only their
    // empty fields; the others stay as they were; the tree is rebuilt once.
    void acceptAllSureAndApply()
    {
        Fixture f;
        frmIdentify w(f.env.ctx, &f.main);
        QVERIFY(identify(w));
        QTest::mouseClick(w.cmdAcceptSure, Qt::LeftButton);
        QCOMPARE(rowOf(w, f.firepower).decision, IdentifyModel::Decision::Accepted);
        QCOMPARE(rowOf(w, f.starTrek91).decision, IdentifyModel::Decision::Accepted);
        QCOMPARE(rowOf(w, f.starTrek).decision, IdentifyModel::Decision::Open);
        QVERIFY(w.cmdApply->isEnabled());
        w.cmdApply_Click();

        QCOMPARE(f.column(f.firepower, "VPSGameID"), QStringLiteral("g-fp"));
        QCOMPARE(f.column(f.firepower, "VPSTableID"), QStringLiteral("t-fp1"));
        QCOMPARE(f.column(f.firepower, "Company"), QStringLiteral("Williams"));
        QCOMPARE(f.column(f.firepower, "Year"), QStringLiteral("1980"));
        QCOMPARE(f.column(f.firepower, "Version"), QStringLiteral("1.2"));
        QCOMPARE(f.column(f.firepower, "Author"), QStringLiteral("Me")); // not empty: kept
        QCOMPARE(f.column(f.starTrek91, "VPSGameID"), QStringLiteral("g-st91"));
        QCOMPARE(f.column(f.starTrek91, "Author"), QStringLiteral("Beta, Gamma"));
        QVERIFY(f.column(f.starTrek, "VPSGameID").isEmpty());
        QVERIFY(f.column(f.unknown, "VPSGameID").isEmpty());
        QCOMPARE(f.main.goClicks, 1);
        QCOMPARE(rowOf(w, f.firepower).decision, IdentifyModel::Decision::Applied);
        QVERIFY2(w.lblStatus->text().startsWith(QStringLiteral("2 tables were changed.")),
                 qPrintable(w.lblStatus->text()));
        // Applied rows are done: a second Apply has nothing to write.
        QVERIFY(!w.cmdApply->isEnabled());
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    // The ambiguous row: the user picks the other machine of the same name, by
    // the slot or through the row's drop-down; rejecting a row keeps it out.
    void chooseAnotherCandidate_data()
    {
        QTest::addColumn<bool>("throughDropDown");
        QTest::newRow("slot") << false;
        QTest::newRow("drop-down") << true;
    }
    void chooseAnotherCandidate()
    {
        QFETCH(bool, throughDropDown);
        Fixture f;
        frmIdentify w(f.env.ctx, &f.main);
        QVERIFY(identify(w));
        const IdentifyModel::Row& row = rowOf(w, f.starTrek);
        QVERIFY(row.match.candidates.size() >= 2);
        int other = -1;
        for (int i = 0; i < row.match.candidates.size(); ++i)
            if (row.match.candidates.at(i).gameId != row.match.gameId)
                other = i;
        QVERIFY(other > 0);
        const QString otherGame = row.match.candidates.at(other).gameId;
        const QString otherMaker =
            otherGame == QLatin1String("g-st91") ? QStringLiteral("Data East") : QStringLiteral("Bally");

        if (throughDropDown) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const QModelIndex cell =
                w.proxy()->mapFromSource(w.model()->index(w.model()->rowOfId(f.starTrek), IdentifyModel::GameColumn));
            w.tblMatches->setCurrentIndex(cell);
            w.tblMatches->setFocus();
            QTest::keyClick(w.tblMatches, Qt::Key_F2); // the keyboard way in
            auto* combo = w.tblMatches->findChild<QComboBox*>(QStringLiteral("cboCandidate"));
            QVERIFY(combo);
            QCOMPARE(combo->count(), int(row.match.candidates.size()));
            QVERIFY(combo->itemText(other).startsWith(QStringLiteral("Star Trek (%1").arg(otherMaker)));
            combo->setCurrentIndex(other);
            Q_EMIT combo->activated(other);
        } else {
            w.chooseCandidate(f.starTrek, other);
        }
        QCOMPARE(rowOf(w, f.starTrek).chosen, other);
        QCOMPARE(rowOf(w, f.starTrek).decision, IdentifyModel::Decision::Accepted);

        // Firepower accepted, then rejected again: it must stay out.
        w.selectRows({f.firepower});
        w.cmdAccept_Click();
        QCOMPARE(rowOf(w, f.firepower).decision, IdentifyModel::Decision::Accepted);
        w.cmdReject_Click();
        QCOMPARE(rowOf(w, f.firepower).decision, IdentifyModel::Decision::Rejected);

        w.cmdApply_Click();
        QCOMPARE(f.column(f.starTrek, "VPSGameID"), otherGame);
        QCOMPARE(f.column(f.starTrek, "Company"), otherMaker);
        QVERIFY(f.column(f.firepower, "VPSGameID").isEmpty());
        QVERIFY(f.column(f.starTrek91, "VPSGameID").isEmpty()); // sure, but nobody accepted it
        QCOMPARE(f.main.goClicks, 1);
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void keyboardAcceptsAndRejects()
    {
        Fixture f;
        frmIdentify w(f.env.ctx, &f.main);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(identify(w));
        w.selectRows({f.firepower});
        w.tblMatches->setFocus();
        QTest::keyClick(w.tblMatches, Qt::Key_Space);
        QCOMPARE(rowOf(w, f.firepower).decision, IdentifyModel::Decision::Accepted);
        QTest::keyClick(w.tblMatches, Qt::Key_Delete);
        QCOMPARE(rowOf(w, f.firepower).decision, IdentifyModel::Decision::Rejected);
    }

    // Four rows named "Star Trek" or alike are told apart by their file; Show
    // "undecided" keeps the rows not yet accepted or rejected; the score's first
    // click puts the best first; F2 opens the candidates from any column.
    void reviewByFileUndecidedScoreAndF2()
    {
        Fixture f;
        frmIdentify w(f.env.ctx, &f.main);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(identify(w));
        const int row = w.model()->rowOfId(f.starTrek91);
        QCOMPARE(w.model()->headerData(IdentifyModel::FileColumn, Qt::Horizontal).toString(), QStringLiteral("File"));
        QCOMPARE(w.model()->index(row, IdentifyModel::FileColumn).data().toString(),
                 QStringLiteral("Star Trek (Data East 1991).vpx"));

        w.selectRows({f.firepower});
        w.cmdAccept_Click();
        w.setVerdictFilter(QStringLiteral("undecided"));
        QCOMPARE(w.cboVerdict->currentText(), QStringLiteral("undecided"));
        QCOMPARE(w.proxy()->rowCount(), 3);
        for (int i = 0; i < w.proxy()->rowCount(); ++i)
            QCOMPARE(w.proxy()->index(i, 0).data(IdentifyModel::RowIdRole).toLongLong() == f.firepower, false);
        w.setVerdictFilter(QString());
        QCOMPARE(w.proxy()->rowCount(), 4);

        // A click on the Score header, as the user gives it.
        QHeaderView* header = w.tblMatches->horizontalHeader();
        const QPoint score(header->sectionViewportPosition(IdentifyModel::ScoreColumn) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, score);
        QCOMPARE(header->sortIndicatorSection(), int(IdentifyModel::ScoreColumn));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        const double first = w.proxy()->index(0, IdentifyModel::ScoreColumn).data(IdentifyModel::SortRole).toDouble();
        const double last = w.proxy()
                                ->index(w.proxy()->rowCount() - 1, IdentifyModel::ScoreColumn)
                                .data(IdentifyModel::SortRole)
                                .toDouble();
        QVERIFY(first >= last);

        // F2 with the cursor in the Verdict column opens the Game column's editor.
        const int shown = w.proxy()->mapFromSource(w.model()->index(row, 0)).row();
        w.tblMatches->setCurrentIndex(w.proxy()->index(shown, IdentifyModel::VerdictColumn));
        w.tblMatches->setFocus();
        QTest::keyClick(w.tblMatches, Qt::Key_F2);
        QVERIFY(w.tblMatches->findChild<QComboBox*>(QStringLiteral("cboCandidate")));
        QCOMPARE(w.tblMatches->currentIndex().column(), int(IdentifyModel::GameColumn));
    }

    void overwriteReplacesFilledFields()
    {
        Fixture f;
        frmIdentify w(f.env.ctx, &f.main);
        QVERIFY(identify(w));
        w.chkOverwrite->setChecked(true);
        w.chooseCandidate(f.firepower, 0);
        w.cmdApply_Click();
        QCOMPARE(f.column(f.firepower, "Author"), QStringLiteral("JPSalas"));
    }

    // Fetch Pictures after Apply: the picture of the applied release, named
    // after the table file; the tree is rebuilt once more.
    void fetchPicturesAfterApply()
    {
        Fixture f;
        test::LocalHttpServer server;
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        server.setFile(QStringLiteral("/fp.png"), png, "image/png");
        QByteArray db(kVpsDb);
        const QByteArray withPicture =
            QByteArray("\"version\":\"1.2\",\"imgUrl\":\"") + server.url(QStringLiteral("/fp.png")).toEncoded() + "\",";
        db.replace("\"version\":\"1.2\",", withPicture);
        f.env.writeFile(QStringLiteral("vpsdb.json"), db);
        const QString folder = f.env.path(QStringLiteral("shots"));
        f.env.ctx.lastPictureFolder = folder;

        frmIdentify w(f.env.ctx, &f.main);
        QVERIFY(identify(w));
        w.cmdAcceptSure_Click();
        w.cmdApply_Click();
        QVERIFY(w.cmdPictures->isEnabled());
        QSignalSpy done(&w, &frmIdentify::picturesFinished);
        w.cmdPictures_Click();
        QVERIFY(!done.isEmpty() || done.wait(30000));
        QCOMPARE(f.column(f.firepower, "ImageFile"),
                 folder + QStringLiteral("/Firepower (Williams 1980) JPSalas 1.2.png"));
        QVERIFY(QFile::exists(folder + QStringLiteral("/Firepower (Williams 1980) JPSalas 1.2.png")));
        QVERIFY(f.column(f.starTrek91, "ImageFile").isEmpty()); // its release has no picture
        QCOMPARE(w.lblStatus->text(), QStringLiteral("1 picture was fetched."));
        QCOMPARE(f.main.goClicks, 2);
        QCOMPARE(server.hits(QStringLiteral("/fp.png")), 1);
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    // Utilities > Identify Tables... and Update VPS Database open their windows,
    // modally and owned by the main window.
    void utilitiesMenu()
    {
        TestEnvironment env;
        frmPinball main(env.ctx);
        QStringList opened;
        main.setModalRunner([&](QDialog& d) {
            opened << d.objectName() + QLatin1Char('/') + d.windowTitle()
                    + (d.parentWidget() == &main ? QString() : QStringLiteral(" (not owned)"));
            return 0;
        });
        QVERIFY(main.mnuUtilities->actions().contains(main.mnuIdentify));
        QVERIFY(main.mnuUtilities->actions().contains(main.mnuVpsUpdate));
        QCOMPARE(main.mnuIdentify->text().remove(QLatin1Char('&')), QStringLiteral("Identify Tables..."));
        QCOMPARE(main.mnuVpsUpdate->text().remove(QLatin1Char('&')), QStringLiteral("Update VPS Database"));
        main.mnuIdentify->trigger();
        main.mnuVpsUpdate->trigger();
        QCOMPARE(opened,
                 (QStringList{QStringLiteral("frmIdentify/Identify Tables"),
                              QStringLiteral("frmVpsUpdate/Update VPS Database")}));
    }

    void withoutADatabase()
    {
        Fixture f;
        QFile::remove(f.env.path(QStringLiteral("vpsdb.json")));
        frmIdentify w(f.env.ctx, &f.main);
        QVERIFY(identify(w));
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY2(w.lblStatus->text().contains(QStringLiteral("There is no VPS database")),
                 qPrintable(w.lblStatus->text()));
        QVERIFY(!w.cmdAcceptSure->isEnabled());
        QVERIFY(!w.cmdApply->isEnabled());
    }
};

LUDORA_TEST_MAIN(TestVpsIdentifyWindow)
#include "test_vpsidentifywindow.moc"
