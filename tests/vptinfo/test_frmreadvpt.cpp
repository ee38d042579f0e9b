#include "support/fakemainwindow.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "ui/picturebox.h"
#include "vptinfo/ui/frmreadvpt.h"
#include "vptinfo/ui/loadscreenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

using namespace ludora;
using namespace ludora::test;

namespace {

TableFileWriter firepower()
{
    TableFileWriter w = TableFileWriter::typicalTable();
    w.info(QStringLiteral("TableName"), QStringLiteral("Firepower"))
        .info(QStringLiteral("AuthorName"), QStringLiteral("Steve Ritchie"))
        .info(QStringLiteral("TableVersion"), QStringLiteral("1.2"))
        .info(QStringLiteral("ReleaseDate"), QStringLiteral("1980-02-01"))
        .info(QStringLiteral("AuthorEmail"), QStringLiteral("steve@example.org"))
        .info(QStringLiteral("AuthorWebSite"), QStringLiteral("www.example.org"))
        .info(QStringLiteral("TableBlurb"), QStringLiteral("Space battle"))
        .info(QStringLiteral("TableDescription"), QStringLiteral("The first electronic game with multiball."))
        .info(QStringLiteral("TableRules"), QStringLiteral("Lock three balls.\r\nShoot the spinner."))
        .info(QStringLiteral("CompanyName"), QStringLiteral("Williams"))
        .info8Bit(QStringLiteral("CompanyYear"), QStringLiteral("1980"))
        .infoBytes(QStringLiteral("Empty"), {})
        .stream(QStringLiteral("TableInfo/Extras/Note"), "x")
        .screenshot(pictureFile("JPEG", QSize(320, 240), QColor(20, 60, 160)));
    return w;
}

QString boxText(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
}

struct Fixture {
    TestEnvironment env;
    FakeMainWindow main;
    QList<QUrl> opened;
    bool openSucceeds = true;
    QString file = env.path(QStringLiteral("tables/firepower.vpt"));

    std::unique_ptr<frmReadVPT> window(const TableFileWriter& table = firepower())
    {
        table.write(file);
        auto w = std::make_unique<frmReadVPT>(env.ctx, &main, nullptr);
        w->setUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return openSucceeds;
        });
        w->loadTable(file);
        if (!QTest::qWaitFor([&] { return !w->isLoading(); })) // read on a worker thread
            qWarning("the table file was not read in time");
        return w;
    }
};

} // namespace

class TestFrmReadVPT : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsWhatTheFileCarries()
    {
        Fixture f;
        auto w = f.window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Table Information"));
        const QStringList expected{QStringLiteral("Firepower"),
                                   QStringLiteral("Steve Ritchie"),
                                   QStringLiteral("1.2"),
                                   QStringLiteral("1980-02-01"),
                                   QStringLiteral("steve@example.org"),
                                   QStringLiteral("www.example.org"),
                                   QStringLiteral("Space battle"),
                                   QStringLiteral("The first electronic game with multiball."),
                                   QStringLiteral("Lock three balls.\nShoot the spinner.")};
        const QStringList tags{
            QStringLiteral("TableName"),   QStringLiteral("AuthorName"),       QStringLiteral("TableVersion"),
            QStringLiteral("ReleaseDate"), QStringLiteral("AuthorEmail"),      QStringLiteral("AuthorWebSite"),
            QStringLiteral("TableBlurb"),  QStringLiteral("TableDescription"), QStringLiteral("TableRules")};
        for (int i = 0; i < 9; ++i) {
            auto* box = w->findChild<QWidget*>(QStringLiteral("txtInfo%1").arg(i));
            QVERIFY(box);
            QCOMPARE(box->property("tag").toString(), tags[i]);
            QCOMPARE(boxText(box).replace(QLatin1String("\r\n"), QLatin1String("\n")), expected[i]);
        }
        // Each label stands beside its box.
        QCOMPARE(w->lblInfo[8]->text(), QStringLiteral("Version"));
        QCOMPARE(w->lblInfo[8]->buddy(), w->txtInfo[2]);
        QCOMPARE(w->lblInfo[2]->text(), QStringLiteral("Release Date"));
        QCOMPARE(w->lblInfo[2]->buddy(), w->txtInfo[3]);
        QCOMPARE(w->lblInfo[7]->buddy(), w->txtInfo[8]);

        auto* combo = w->findChild<QComboBox*>(QStringLiteral("cboCustom"));
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("Empty"));
        QCOMPARE(combo->itemText(1), QStringLiteral("CompanyName"));
        QCOMPARE(combo->itemText(2), QStringLiteral("CompanyYear"));
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(w->customElementCount(), 14); // thirteen streams and a storage

        auto* custom = w->findChild<QPlainTextEdit*>(QStringLiteral("txtCustom"));
        QVERIFY(custom->toPlainText().isEmpty());
        combo->setCurrentIndex(2); // as a pick with mouse or keyboard
        QCOMPARE(custom->toPlainText(), QStringLiteral("1980"));
        w->cboCustom_Click(1);
        QCOMPARE(custom->toPlainText(), QStringLiteral("Williams"));
        w->cboCustom_Click(0); // an empty stream empties the box
        QVERIFY(custom->toPlainText().isEmpty());

        auto* pic = w->findChild<PictureBox*>(QStringLiteral("picThm"));
        QVERIFY(pic->hasPicture());
        QCOMPARE(pic->picture().size(), QSize(320, 240));
        const QColor c(pic->picture().pixel(300, 20));
        QVERIFY2(qAbs(c.blue() - 160) < 20 && qAbs(c.red() - 20) < 20, qPrintable(c.name()));
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void loadingAnotherFileForgetsTheFirst()
    {
        Fixture f;
        auto w = f.window();
        const QString plain = f.env.path(QStringLiteral("plain.vpt"));
        QVERIFY(TableFileWriter().info(QStringLiteral("TableName"), QStringLiteral("Plain")).write(plain));
        w->cboCustom_Click(1);
        w->loadTable(plain);
        QCOMPARE(w->fileName(), plain);
        QTRY_VERIFY(!w->isLoading());
        QCOMPARE(w->infoText(0), QStringLiteral("Plain"));
        for (int i = 1; i < 9; ++i)
            QVERIFY(w->infoText(i).isEmpty());
        QCOMPARE(w->cboCustom->count(), 0);
        QVERIFY(w->customStreams().isEmpty());
        QVERIFY(w->txtCustom->toPlainText().isEmpty());
        QVERIFY(!w->picThm->hasPicture());
    }

    void sendsMail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain address") << "steve@example.org"
                                       << "Firepower"
                                       << "mailto:steve@example.org?subject=Firepower";
        QTest::newRow("subject with blanks") << "steve@example.org"
                                             << "Black Knight 2000"
                                             << "mailto:steve@example.org?subject=Black%20Knight%202000";
        QTest::newRow("subject with & and #") << "a@b.org"
                                              << "Rock & Roll #1"
                                              << "mailto:a@b.org?subject=Rock%20%26%20Roll%20%231";
        QTest::newRow("address with a blank") << "steve @example.org"
                                              << "X"
                                              << "mailto:steve%20@example.org?subject=X";
        QTest::newRow("empty address") << ""
                                       << "Firepower"
                                       << "mailto:?subject=Firepower";
        QTest::newRow("mailto: kept") << "mailto:steve@example.org"
                                      << "Firepower"
                                      << "mailto:steve@example.org";
        QTest::newRow("MailTo: kept with its own subject") << "MailTo:steve@example.org?subject=Hi"
                                                           << "Firepower"
                                                           << "mailto:steve@example.org?subject=Hi";
        QTest::newRow("mailto: other parameters dropped")
            << "mailto:a@b.org?attach=/home/me/.ssh/id_rsa&subject=Hi&cc=x@y.org"
            << "X"
            << "mailto:a@b.org?subject=Hi";
    }
    void sendsMail()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        QFETCH(QString, url);
        Fixture f;
        auto w = f.window();
        w->setInfoText(4, email);
        w->setInfoText(0, name);
        QTest::mouseClick(w->cmdMail, Qt::LeftButton);
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.first().toString(QUrl::FullyEncoded), url);
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void opensTheSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("url"); // empty: refused with a message
        QTest::newRow("bare host") << "www.example.org"
                                   << "http://www.example.org";
        QTest::newRow("http kept") << "http://www.example.org/t"
                                   << "http://www.example.org/t";
        QTest::newRow("HTTP in capitals kept") << "HTTP://www.example.org"
                                               << "http://www.example.org";
        QTest::newRow("https kept") << "https://secure.example.org/x"
                                    << "https://secure.example.org/x";
        QTest::newRow("HTTPS in capitals kept") << "HTTPS://secure.example.org"
                                                << "https://secure.example.org";
        QTest::newRow("path with blanks") << "www.example.org/my tables"
                                          << "http://www.example.org/my%20tables";
        QTest::newRow("other scheme made http") << "ftp.example.org"
                                                << "http://ftp.example.org";
        QTest::newRow("script refused") << "javascript:alert(1)"
                                        << "";
    }
    void opensTheSite()
    {
        QFETCH(QString, site);
        QFETCH(QString, url);
        Fixture f;
        auto w = f.window();
        w->setInfoText(5, site);
        if (url.isEmpty())
            f.env.prompts.answerMessage(PromptAnswer::Ok);
        w->cmdSite_Click();
        if (url.isEmpty()) {
            QVERIFY(f.opened.isEmpty());
            QCOMPARE(f.env.prompts.last().text, QStringLiteral("Cannot open site: http://") + site);
        } else {
            QCOMPARE(f.opened.size(), 1);
            QCOMPARE(f.opened.first().toString(QUrl::FullyEncoded), url);
            for (const QUrl& u : std::as_const(f.opened))
                QVERIFY(u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https"));
        }
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void saysWhenTheDesktopCannotOpenAnAddress()
    {
        Fixture f;
        auto w = f.window();
        f.openSucceeds = false;
        f.env.prompts.answerMessage(PromptAnswer::Ok);
        f.env.prompts.answerMessage(PromptAnswer::Ok);
        w->cmdSite_Click();
        w->cmdMail_Click();
        const auto messages = f.env.prompts.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].text, QStringLiteral("Cannot open site: http://www.example.org"));
        QCOMPARE(messages[1].text, QStringLiteral("Cannot open site: Mailto:steve@example.org?subject=Firepower"));
        for (const auto& m : messages) {
            QCOMPARE(m.title, QStringLiteral("Ludora"));
            QCOMPARE(m.icon, PromptIcon::Information);
            QCOMPARE(m.buttons, PromptButtons::Ok);
        }
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void updatesLudoraDetails()
    {
        Fixture f;
        auto w = f.window();
        for (int i = 0; i < 13; ++i)
            f.main.details[size_t(i)] = QStringLiteral("old %1").arg(i);
        QString rulesAtSave;
        f.main.onChange = [&] { rulesAtSave = f.main.details[12]; };
        w->setInfoText(0, QStringLiteral("Firepower  ")); // trailing blanks are kept
        w->setInfoText(1, QStringLiteral("  Steve  "));

        QTest::mouseClick(w->cmdUpdateFace, Qt::LeftButton);

        QCOMPARE(f.main.details[2], QStringLiteral("Firepower  "));
        QCOMPARE(f.main.details[4], QStringLiteral("  Steve  "));
        QCOMPARE(f.main.details[5], QStringLiteral("1.2"));
        QCOMPARE(f.main.details[9], QStringLiteral("Space battle"));
        QCOMPARE(f.main.details[6], QStringLiteral("Williams"));
        QCOMPARE(f.main.details[1], QStringLiteral("1980"));
        QCOMPARE(f.main.details[12].replace(QLatin1String("\r\n"), QLatin1String("\n")),
                 QStringLiteral("Lock three balls.\nShoot the spinner."));
        // The rules are put in after the record is saved, then saved on their own.
        QCOMPARE(rulesAtSave, QStringLiteral("old 12"));
        QCOMPARE(f.main.changeClicks, 1);
        QCOMPARE(f.main.saveRulesClicks, 1);
        // Release date, mail, site and description are never copied.
        for (int i : {0, 3, 7, 8, 10, 11})
            QCOMPARE(f.main.details[size_t(i)], QStringLiteral("old %1").arg(i));
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void copiesNothingBlankButStillSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copied"); // what txtDet(2) holds afterwards
        QTest::newRow("empty") << ""
                               << "old";
        QTest::newRow("blanks only") << "    "
                                     << "old";
        QTest::newRow("text and blanks") << " Gorgar "
                                         << " Gorgar ";
    }
    void copiesNothingBlankButStillSaves()
    {
        QFETCH(QString, name);
        QFETCH(QString, copied);
        Fixture f;
        // No CompanyName, no CompanyYear, nothing else either.
        auto w = f.window(TableFileWriter().info(QStringLiteral("TableName"), name));
        f.main.details.fill(QStringLiteral("old"));
        w->cmdUpdateFace_Click();
        QCOMPARE(f.main.details[2], copied);
        for (int i : {1, 4, 5, 6, 9, 12})
            QCOMPARE(f.main.details[size_t(i)], QStringLiteral("old"));
        QCOMPARE(f.main.changeClicks, 1);
        QCOMPARE(f.main.saveRulesClicks, 1);
    }

    void opensOnlyForATableWithTableInfo_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::newRow("root node") << "X1";
        QTest::newRow("detail line") << "X";
        QTest::newRow("no node") << "";
        QTest::newRow("missing file") << "missing.vpt";
        QTest::newRow("no TableInfo") << "old.vpt";
        QTest::newRow("not a table") << "notes.txt";
    }
    void opensOnlyForATableWithTableInfo()
    {
        QFETCH(QString, tag);
        TestEnvironment env;
        FakeMainWindow main;
        TableFileWriter::typicalTable().write(env.path(QStringLiteral("old.vpt")));
        env.writeFile(QStringLiteral("notes.txt"), "notes");
        const QString path =
            tag.endsWith(QLatin1String(".vpt")) || tag.endsWith(QLatin1String(".txt")) ? env.path(tag) : tag;
        env.prompts.answerMessage(PromptAnswer::Ok);
        showTableInfo(env.ctx, &main, path);
        QCOMPARE(env.prompts.count(), 1);
        QCOMPARE(env.prompts.last().text, QStringLiteral("There is no table Information for this table"));
        QCOMPARE(env.prompts.last().title, QStringLiteral("Table Info"));
        QCOMPARE(env.prompts.last().icon, PromptIcon::Information);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void opensModallyOverTheMainWindow()
    {
        TestEnvironment env;
        FakeMainWindow main;
        const QString file = env.path(QStringLiteral("firepower.vpt"));
        QVERIFY(firepower().write(file));
        QString seenTitle;
        QString seenName;
        bool modal = false;
        QWidget* owner = nullptr;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmReadVPT*>(QApplication::activeModalWidget());
            if (!w || !QTest::qWaitFor([&] { return !w->isLoading(); }))
                return;
            seenTitle = w->windowTitle();
            seenName = w->infoText(0);
            modal = w->isModal();
            owner = w->parentWidget();
            w->Command1_Click();
        });
        showTableInfo(env.ctx, &main, file);
        QCOMPARE(seenTitle, QStringLiteral("Table Information"));
        QCOMPARE(seenName, QStringLiteral("Firepower"));
        QVERIFY(modal);
        QCOMPARE(owner, main.mainWidget());
        QCOMPARE(env.prompts.count(), 0);
    }

    void slowFilesNeverHoldTheWindow()
    {
        // The reads are held on their worker thread until the test lets them
        // go: meanwhile the window answers, and a later request wins.
        Fixture f;
        const QString plain = f.env.path(QStringLiteral("plain.vpt"));
        QVERIFY(TableFileWriter().info(QStringLiteral("TableName"), QStringLiteral("Plain")).write(plain));
        QVERIFY(firepower().write(f.file));
        QSemaphore held, release;
        setTableFileReadHook([&](const QString&) {
            held.release();
            release.acquire();
        });
        auto w = std::make_unique<frmReadVPT>(f.env.ctx, &f.main, nullptr);
        w->loadTable(f.file);
        QVERIFY(held.tryAcquire(1, 30000)); // the read has begun and waits
        QVERIFY(w->isLoading());
        QVERIFY(w->infoText(0).isEmpty());
        QVERIFY(!w->cmdUpdateFace->isEnabled()); // nothing to copy yet
        w->loadTable(plain); // the user moved on
        QCOMPARE(w->fileName(), plain);
        release.release(2);
        QTRY_VERIFY(!w->isLoading());
        const auto settle = [] { // every read done and its answer delivered
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
        };
        settle();
        QCOMPARE(w->infoText(0), QStringLiteral("Plain"));
        QVERIFY(w->cmdUpdateFace->isEnabled());
        QVERIFY(!w->picThm->hasPicture()); // Firepower's read came too late

        // The details panel's screenshot: shown when it comes, unless the box
        // was given another picture meanwhile.
        PictureBox box;
        const QImage other(4, 4, QImage::Format_RGB32);
        for (const bool moveOn : {false, true}) {
            box.setPicture(QImage(2, 2, QImage::Format_RGB32));
            QVERIFY(!LoadScreenshotLater(f.file, &box));
            QVERIFY(held.tryAcquire(1, 30000));
            QCOMPARE(box.picture().size(), QSize(2, 2));
            if (moveOn)
                box.setPicture(other);
            release.release();
            if (moveOn) {
                settle();
                QCOMPARE(box.picture().size(), QSize(4, 4));
            } else {
                QTRY_COMPARE(box.picture().size(), QSize(320, 240));
            }
        }
        setTableFileReadHook({});
    }

    void loadScreenshotKeepsThePictureOnFailure()
    {
        TestEnvironment env;
        PictureBox box;
        QImage shown(4, 4, QImage::Format_RGB32);
        shown.fill(Qt::green);
        box.setPicture(shown);
        const QString none = env.path(QStringLiteral("none.vpt"));
        TableFileWriter().info(QStringLiteral("TableName"), QStringLiteral("x")).write(none);
        const QString empty = env.path(QStringLiteral("empty.vpt"));
        TableFileWriter().infoBytes(QStringLiteral("Screenshot"), {}).write(empty);
        for (const QString& file : {none, empty, env.path(QStringLiteral("missing.vpt"))}) {
            QVERIFY(!LoadScreenshot(file, &box));
            QCOMPARE(box.picture().size(), QSize(4, 4));
        }
        const QString good = env.path(QStringLiteral("good.vpt"));
        TableFileWriter().screenshot(pictureFile("PNG", QSize(16, 12), Qt::red)).write(good);
        QVERIFY(LoadScreenshot(good, &box));
        QCOMPARE(box.picture().size(), QSize(16, 12));
        QVERIFY(!LoadScreenshot(good, nullptr));
    }
};

LUDORA_TEST_MAIN(TestFrmReadVPT)
#include "test_frmreadvpt.moc"
