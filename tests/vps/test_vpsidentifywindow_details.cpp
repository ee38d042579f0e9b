// The VPS part of the Details page: the game and release with their ids, the
// link to the game's page, "Update available", and which links may go out.

#include "browser/ui/detailspanel.h"
#include "dialogs/ui/desktopopener.h"
#include "reliability/reliabilitysupport.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "ui/elidinglabel.h"
#include "vps/ui/vpsdetailsbox.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace ludora;
using ludora::test::ScriptedPrompts;
using ludora::test::TestEnvironment;

namespace {

// t-old was changed on 2024-01-15 (1705276800000) with the same version; t-g2
// is a higher version of Gorgar by the author of t-g1.
// Written with single quotes (turned into double ones when used) to keep it readable.
const char* const kVpsDbQuoted =
    "["
    "{'id':'g-fp','name':'Firepower','manufacturer':'Williams','year':1980,'tableFiles':["
    "  {'id':'t-old','authors':['JPSalas'],'version':'1.2','tableFormat':'VPX','updatedAt':1705276800000,"
    "   'urls':[{'url':'https://vpuniverse.com/old','broken':false}]}]},"
    "{'id':'g-gor','name':'Gorgar','manufacturer':'Williams','year':1979,'tableFiles':["
    "  "
    "{'id':'t-g1','authors':['Alpha'],'version':'1.0','tableFormat':'VPX','createdAt':1600000000000,'updatedAt':"
    "1600000000000},"
    "  "
    "{'id':'t-g2','authors':['Alpha'],'version':'2.0','tableFormat':'VPX','createdAt':1700000000000,'updatedAt':"
    "1700000000000,"
    "   'urls':[{'url':'https://vpuniverse.com/gorgar-2','broken':false}]}]}"
    "]";

QByteArray vpsDb()
{
    return QByteArray(kVpsDbQuoted).replace('\'', '"');
}

// Shows a row and waits until the box has filled in (the first time the
// database is read on another thread).
bool showAndWait(VpsDetailsBox& box, const QString& gameId, const QString& tableFileId, const QDateTime& fileDate)
{
    QSignalSpy filled(&box, &VpsDetailsBox::filled);
    box.showTable(gameId, tableFileId, fileDate);
    return gameId.isEmpty() || !filled.isEmpty() || filled.wait(30000);
}

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

} // namespace

class TestVpsDetails : public QObject {
    Q_OBJECT

    QList<QUrl> m_opened;

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        setDesktopUrlOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    void cleanup() { setDesktopUrlOpener({}); }

    void showsGameReleaseAndPage()
    {
        TestEnvironment env;
        env.writeFile(QStringLiteral("vpsdb.json"), vpsDb());
        VpsDetailsBox box(env.ctx);
        QVERIFY(showAndWait(box, QStringLiteral("g-fp"), QStringLiteral("t-old"), day(2024, 6, 1)));
        QVERIFY(!box.isHidden());
        QVERIFY(box.lblVpsGame->text().contains(QStringLiteral("Firepower (Williams 1980)")));
        QVERIFY(box.lblVpsGameId->text().contains(QStringLiteral("g-fp")));
        QVERIFY(box.lblVpsRelease->text().contains(QStringLiteral("JPSalas, 1.2, VPX")));
        QVERIFY(box.lblVpsReleaseId->text().contains(QStringLiteral("t-old")));
        QVERIFY(box.lblVpsUpdate->isHidden()); // the file is newer than the release

        // The page link goes out as the address of the game and release.
        Q_EMIT box.lblVpsPage->linkActivated(
            QStringLiteral("https://virtualpinballspreadsheet.github.io/?game=g-fp&fileType=table#t-old"));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(box.lblVpsPage->text().contains(
            QStringLiteral("https://virtualpinballspreadsheet.github.io/?game=g-fp&amp;fileType=table#t-old")));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void updateAvailable_data()
    {
        QTest::addColumn<QString>("gameId");
        QTest::addColumn<QString>("tableFileId");
        QTest::addColumn<QDateTime>("fileDate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("url");
        QTest::newRow("own release changed after the file, same version: no update")
            << "g-fp"
            << "t-old" << day(2023, 12, 1) << ""
            << "";
        QTest::newRow("a later release by the same author")
            << "g-gor"
            << "t-g1" << day(2021, 1, 1) << "Update available: 2.0 by Alpha"
            << "https://vpuniverse.com/gorgar-2";
        QTest::newRow("up to date") << "g-gor"
                                    << "t-g2" << day(2024, 1, 1) << ""
                                    << "";
    }
    void updateAvailable()
    {
        QFETCH(QString, gameId);
        QFETCH(QString, tableFileId);
        QFETCH(QDateTime, fileDate);
        QFETCH(QString, message);
        QFETCH(QString, url);
        TestEnvironment env;
        env.writeFile(QStringLiteral("vpsdb.json"), vpsDb());
        VpsDetailsBox box(env.ctx);
        QVERIFY(showAndWait(box, gameId, tableFileId, fileDate));
        QCOMPARE(box.lblVpsUpdate->isHidden(), message.isEmpty());
        if (message.isEmpty())
            return;
        QVERIFY2(box.lblVpsUpdate->text().startsWith(message), qPrintable(box.lblVpsUpdate->text()));
        QVERIFY(box.lblVpsUpdate->text().contains(QStringLiteral("href=\"%1\"").arg(url)));
        Q_EMIT box.lblVpsUpdate->linkActivated(url);
        QCOMPARE(m_opened, QList<QUrl>{QUrl(url)});
    }

    // Only http and https reach the desktop; anything else is refused with a message.
    void onlyWebLinksGoOut_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://vpuniverse.com/x" << true;
        QTest::newRow("http") << "http://vpforums.org/x" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("program") << "/usr/bin/xterm" << false;
        QTest::newRow("not an address") << "Not Available" << false;
    }
    void onlyWebLinksGoOut()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        TestEnvironment env;
        VpsDetailsBox box(env.ctx);
        if (!opened)
            env.prompts.answerMessage(PromptAnswer::Ok);
        box.openLink(address);
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
        if (!opened)
            QCOMPARE(env.prompts.last().text, QStringLiteral("Cannot open site: ") + address);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // On the Details page of the main window's panel: shown for an identified
    // row, with the update its old file date calls for; gone for the next row.
    void onTheDetailsPage()
    {
        TestEnvironment env;
        env.writeFile(QStringLiteral("vpsdb.json"), vpsDb());
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")},
                         {QStringLiteral("FileName"), QStringLiteral("/t/Firepower.vpx")},
                         {QStringLiteral("FileDate"), QStringLiteral("2023-06-01 00:00:00")},
                         {QStringLiteral("VPSGameID"), QStringLiteral("g-gor")},
                         {QStringLiteral("VPSTableID"), QStringLiteral("t-g1")}});
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Plain")},
                         {QStringLiteral("FileName"), QStringLiteral("/t/Plain.vpx")}});
        test::FakeHost host;
        DetailsPanel panel(env.ctx, host);
        auto* box = panel.findChild<VpsDetailsBox*>();
        QVERIFY(box);
        QVERIFY(panel.DetTab->widget(3)->isAncestorOf(box)); // on the Details page
        host.tag = QStringLiteral("/t/Firepower.vpx");
        QSignalSpy filled(box, &VpsDetailsBox::filled);
        panel.ShowDetails(host.tag);
        QVERIFY(!filled.isEmpty() || filled.wait(30000));
        QVERIFY(!box->isHidden());
        QVERIFY(box->lblVpsGame->text().contains(QStringLiteral("Gorgar (Williams 1979)")));
        QVERIFY(box->lblVpsUpdate->text().startsWith(QStringLiteral("Update available: 2.0 by Alpha")));
        QVERIFY(!panel.isDirty()); // showing it is no edit
        host.tag = QStringLiteral("/t/Plain.vpx");
        panel.ShowDetails(host.tag);
        QVERIFY(box->isHidden());
        panel.ClearDetails();
        QVERIFY(box->isHidden());
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // The database is read on another thread the first time, then kept until
    // its file changes; the ids show meanwhile.
    void readsTheDatabaseOffTheInterfaceThread()
    {
        TestEnvironment env;
        const QString file = env.writeFile(QStringLiteral("vpsdb.json"), vpsDb());
        VpsDetailsBox box(env.ctx);
        QSignalSpy filled(&box, &VpsDetailsBox::filled);
        box.showTable(QStringLiteral("g-fp"), QStringLiteral("t-old"), QDateTime());
        QVERIFY(box.isLoading());
        QVERIFY(filled.isEmpty());
        QVERIFY(box.lblVpsGame->text().contains(QStringLiteral("Reading the VPS database...")));
        QVERIFY(box.lblVpsGameId->text().contains(QStringLiteral("g-fp")));
        QVERIFY(filled.wait(30000));
        QVERIFY(box.lblVpsGame->text().startsWith(QStringLiteral("Firepower (Williams 1980)")));

        // Kept: the next table fills in at once.
        box.showTable(QStringLiteral("g-gor"), QStringLiteral("t-g1"), QDateTime());
        QCOMPARE(filled.size(), 2);
        QVERIFY(!box.isLoading());

        // A new copy of the file (another size) is read again.
        QByteArray renamed = vpsDb();
        renamed.replace("Gorgar", "Gorgar the Great");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(renamed);
        f.close();
        box.showTable(QStringLiteral("g-gor"), QStringLiteral("t-g1"), QDateTime());
        QVERIFY(box.isLoading());
        QVERIFY(filled.wait(30000));
        QVERIFY(box.lblVpsGame->text().startsWith(QStringLiteral("Gorgar the Great (Williams 1979)")));
    }

    // A row without a game shows nothing; ids the database no longer has still show.
    void unidentifiedAndUnknown()
    {
        TestEnvironment env;
        env.writeFile(QStringLiteral("vpsdb.json"), vpsDb());
        VpsDetailsBox box(env.ctx);
        QVERIFY(showAndWait(box, QStringLiteral("g-fp"), QStringLiteral("t-old"), QDateTime()));
        QVERIFY(showAndWait(box, QString(), QString(), QDateTime()));
        QVERIFY(box.isHidden());
        QVERIFY(showAndWait(box, QStringLiteral("gone"), QStringLiteral("gone-too"), QDateTime()));
        QVERIFY(!box.isHidden());
        QVERIFY(box.lblVpsGame->text().contains(QStringLiteral("not in the VPS database")));
        QVERIFY(box.lblVpsGameId->text().contains(QStringLiteral("gone")));
        QVERIFY(box.lblVpsUpdate->isHidden());
    }
};

LUDORA_TEST_MAIN(TestVpsDetails)
#include "test_vpsidentifywindow_details.moc"
