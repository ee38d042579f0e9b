#include "browser/notespreview.h"
#include "browser/ui/detailspanel.h"
#include "browser/ui/detailspicture.h"
#include "catalogue/catalogdates.h"
#include "support/fakedetailshost.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "ui/picturebox.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace ludora;
using namespace ludora::test;

namespace {

// The main window as the panel sees it; every call is written to a log.
// The shared host; the tree has nodes while a node is selected.
struct FakeHost : FakeDetailsHost {
    bool treeHasNodes() const override { return !tag.isEmpty(); }
};

QImage filled(const QColor& colour, const QSize& size = {40, 30})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QColor centreColour(const PictureBox* box)
{
    const QImage& p = box->picture();
    return p.isNull() ? QColor() : p.pixelColor(p.width() / 2, p.height() / 2);
}

} // namespace

class TestDetailsPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notesPreviewCut_data();
    void notesPreviewCut();
    void notesPreviewQuery();
    void showDetailsFillsInOrder();
    void nullColumns();
    void fileNameWithQuote();
    void unknownFileName();
    void pictures_data();
    void pictures();
    void unreadablePictureStopsTheRest();
    void malformedPicturePathGoesOn();
    void relativePicturePath();
    void clearDetails();
};

void TestDetailsPanel::notesPreviewCut_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("preview");
    QTest::newRow("one line") << "Fast table"
                              << "Fast table";
    QTest::newRow("three lines whole") << "a\r\nb\r\nc"
                                       << "a\r\nb\r\nc";
    QTest::newRow("four lines CR LF") << "one\r\ntwo\r\nthree\r\nfour"
                                      << "one\r\ntwo\r\nthree...";
    QTest::newRow("third line ends with a break") << "one\r\ntwo\r\nthree\r\n"
                                                  << "one\r\ntwo\r\nthree...";
    QTest::newRow("four lines LF") << "one\ntwo\nthree\nfour\nfive"
                                   << "one\ntwo\nthree...";
    QTest::newRow("lone CR") << "one\rtwo\rthree\rfour"
                             << "one\rtwo\rthree...";
    QTest::newRow("mixed") << "one\r\ntwo\nthree\r\nfour"
                           << "one\r\ntwo\nthree...";
    QTest::newRow("empty lines count") << "\r\n\r\n\r\nx"
                                       << "\r\n\r\n...";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDetailsPanel::notesPreviewCut()
{
    QFETCH(QString, notes);
    QFETCH(QString, preview);
    QCOMPARE(ludora::notesPreviewCut(notes), preview);
}

void TestDetailsPanel::notesPreviewQuery()
{
    TestEnvironment env;
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("Notes"), QStringLiteral("1\r\n2\r\n3\r\n4")}});
    env.insertTable(
        {{QStringLiteral("FileName"), QStringLiteral("/t/null.vpt")}, {QStringLiteral("Notes"), QVariant()}});
    QCOMPARE(NotesPreview(*env.db, QStringLiteral("/t/a.vpt")), QStringLiteral("1\r\n2\r\n3..."));
    QCOMPARE(NotesPreview(*env.db, QStringLiteral("/t/null.vpt")), QString());
    QCOMPARE(NotesPreview(*env.db, QStringLiteral("/t/none.vpt")), QString());
    env.db->close(); // a failing catalogue gives empty text, not a message
    QCOMPARE(NotesPreview(*env.db, QStringLiteral("/t/a.vpt")), QString());
}

void TestDetailsPanel::showDetailsFillsInOrder()
{
    TestEnvironment env;
    const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Attack from Mars")},
                                       {QStringLiteral("FileName"), QStringLiteral("/t/afm.vpt")},
                                       {QStringLiteral("Year"), QStringLiteral("1995")},
                                       {QStringLiteral("Author"), QStringLiteral("JP")},
                                       {QStringLiteral("Version"), QStringLiteral("1.2")},
                                       {QStringLiteral("Company"), QStringLiteral("Bally")},
                                       {QStringLiteral("ImageFile"), QStringLiteral("/t/none.jpg")},
                                       {QStringLiteral("FlyerFile"), QStringLiteral("/t/fly.jpg")},
                                       {QStringLiteral("RulesFile"), QStringLiteral("/t/rules.gif")},
                                       {QStringLiteral("Notes"), QStringLiteral("first\r\nsecond\r\nthird\r\nfourth")},
                                       {QStringLiteral("PinMame"), 1},
                                       {QStringLiteral("Favorite"), 0},
                                       {QStringLiteral("FileDate"), QStringLiteral("2023-11-02 21:14:05")},
                                       {QStringLiteral("RulesText"), QStringLiteral("Shoot the saucer.")},
                                       {QStringLiteral("TimesPlayed"), 7},
                                       {QStringLiteral("LastPlayed"), QStringLiteral("2024-03-01 20:00:00")}});
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Other")},
                     {QStringLiteral("FileName"), QStringLiteral("/t/other.vpt")}});
    FakeHost host;
    DetailsPanel panel(env.ctx, host);
    for (int i = 0; i < 13; ++i) {
        if (auto* line = qobject_cast<QLineEdit*>(panel.txtDet[size_t(i)]))
            connect(line, &QLineEdit::textChanged, line, [&host, i] { host.log << QStringLiteral("box %1").arg(i); });
        else
            connect(static_cast<QPlainTextEdit*>(panel.txtDet[size_t(i)]), &QPlainTextEdit::textChanged,
                    panel.txtDet[size_t(i)], [&host, i] { host.log << QStringLiteral("box %1").arg(i); });
    }
    QString notesWhenScreenshotLoaded;
    panel.setScreenshotLoader([&](const QString& fileName, PictureBox* box) {
        host.log << QStringLiteral("screenshot ") + fileName;
        notesWhenScreenshotLoaded = panel.commentsLabel()->text();
        return box == panel.imgShot && false;
    });
    host.log.clear();

    panel.ShowDetails(QStringLiteral("/t/afm.vpt"));
    LUDORA_VERIFY_PROMPTS(env.prompts);

    // Emptied first, then the boxes in their fill order, the status panels, the notes, the pictures.
    const int firstFill = int(host.log.indexOf(QStringLiteral("status 4"))) + 1;
    QStringList expected;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12})
        expected << QStringLiteral("box %1").arg(i);
    expected << QStringLiteral("status 2") << QStringLiteral("status 3") << QStringLiteral("status 4")
             << QStringLiteral("screenshot /t/afm.vpt");
    QCOMPARE(host.log.mid(firstFill), expected);
    QCOMPARE(notesWhenScreenshotLoaded, QStringLiteral("first\nsecond\nthird..."));

    const QStringList texts = {QString::number(id),
                               QStringLiteral("1995"),
                               QStringLiteral("Attack from Mars"),
                               QStringLiteral("/t/afm.vpt"),
                               QStringLiteral("JP"),
                               QStringLiteral("1.2"),
                               QStringLiteral("Bally"),
                               QStringLiteral("/t/none.jpg"),
                               QStringLiteral("/t/fly.jpg"),
                               QStringLiteral("first\r\nsecond\r\nthird\r\nfourth"),
                               QStringLiteral("/t/rules.gif"),
                               generalDateText(QDateTime(QDate(2023, 11, 2), QTime(21, 14, 5))),
                               QStringLiteral("Shoot the saucer.")};
    for (int i = 0; i < 13; ++i)
        QCOMPARE(panel.detailText(i), texts[i]);
    QVERIFY(panel.detailText(11).startsWith(QStringLiteral("11/2/23 9:14:05")));
    QVERIFY(panel.chkPinMame->isChecked());
    QVERIFY(!panel.chkFavorite->isChecked());
    QCOMPARE(host.status[2], QStringLiteral("Current Table: Attack from Mars  "));
    QCOMPARE(host.status[3], QStringLiteral("Times Played: 7  "));
    QCOMPARE(host.status[4],
             QStringLiteral("Last Played: ") + generalDateText(QDateTime(QDate(2024, 3, 1), QTime(20, 0)))
                 + QStringLiteral("  "));
    QVERIFY(panel.DetTab->isEnabled());
    // Filling the panel is not an edit.
    QVERIFY(!panel.isDirty());
    QVERIFY(!panel.isLoading());
    QVERIFY(!host.log.contains(QStringLiteral("browsing 0")));
    QVERIFY(!panel.alertPanel()->isVisibleTo(&host.widget) && panel.alertPanel()->isHidden());
}

void TestDetailsPanel::nullColumns()
{
    TestEnvironment env;
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/bare.vpt")},
                     {QStringLiteral("TimesPlayed"), QVariant()},
                     {QStringLiteral("FileDate"), QStringLiteral("2020-05-06 00:00:00")}});
    FakeHost host;
    DetailsPanel panel(env.ctx, host);
    panel.ShowDetails(QStringLiteral("/t/bare.vpt"));
    LUDORA_VERIFY_PROMPTS(env.prompts);
    for (int i : {1, 2, 4, 5, 6, 7, 8, 9, 10, 12})
        QCOMPARE(panel.detailText(i), QString());
    QCOMPARE(panel.detailText(11), QStringLiteral("5/6/20")); // midnight: the date alone
    QCOMPARE(host.status[2], QStringLiteral("Current Table:   "));
    QCOMPARE(host.status[3], QStringLiteral("Times Played: 0  "));
    QCOMPARE(host.status[4], QStringLiteral("Last Played: Never  "));
    QVERIFY(!panel.chkPinMame->isChecked());
    QCOMPARE(panel.commentsLabel()->text(), QString());
}

void TestDetailsPanel::fileNameWithQuote()
{
    TestEnvironment env;
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/Ripley's Believe It | Not.vpt")},
                     {QStringLiteral("DisplayName"), QStringLiteral("Ripley's")},
                     {QStringLiteral("Notes"), QStringLiteral("It's true")}});
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/Ripley.vpt")},
                     {QStringLiteral("DisplayName"), QStringLiteral("Wrong one")}});
    FakeHost host;
    DetailsPanel panel(env.ctx, host);
    panel.ShowDetails(QStringLiteral("/t/Ripley's Believe It | Not.vpt"));
    LUDORA_VERIFY_PROMPTS(env.prompts);
    QCOMPARE(panel.detailText(2), QStringLiteral("Ripley's"));
    QCOMPARE(panel.commentsLabel()->text(), QStringLiteral("It's true"));
}

void TestDetailsPanel::unknownFileName()
{
    TestEnvironment env;
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("DisplayName"), QStringLiteral("A")},
                     {QStringLiteral("Notes"), QStringLiteral("n")}});
    FakeHost host;
    DetailsPanel panel(env.ctx, host);
    panel.ShowDetails(QStringLiteral("/t/a.vpt"));
    env.prompts.answerMessage(PromptAnswer::Ok);
    panel.ShowDetails(QStringLiteral("/t/gone.vpt"));
    LUDORA_VERIFY_PROMPTS(env.prompts);

    const auto messages = env.prompts.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.startsWith(QStringLiteral("3021:  ")), qPrintable(messages[0].text));
    QVERIFY(messages[0].text.contains(QStringLiteral("/t/gone.vpt")));
    QCOMPARE(messages[0].title, QStringLiteral("Ludora"));
    QCOMPARE(messages[0].buttons, PromptButtons::Ok);
    for (int i = 0; i < 13; ++i)
        QCOMPARE(panel.detailText(i), QString());
    QCOMPARE(host.status[2], QString());
    QCOMPARE(panel.commentsLabel()->text(), QString());
    QVERIFY(panel.DetTab->isEnabled());
    QVERIFY(!panel.isLoading());
    QVERIFY(!panel.isDirty());
}

void TestDetailsPanel::pictures_data()
{
    QTest::addColumn<QString>("imageFile"); // relative to the test folder; "" for empty
    QTest::addColumn<bool>("storesScreenshot"); // the table file has a screenshot inside
    QTest::addColumn<QString>("expected"); // "file", "stored" or "default"
    QTest::addColumn<bool>("loaderCalled");
    QTest::newRow("picture file") << "pics/shot.png" << true << "file" << false;
    QTest::newRow("no dot, file exists") << "pics/shot" << false << "default" << true;
    QTest::newRow("no dot, stored screenshot") << "pics/shot" << true << "stored" << true;
    QTest::newRow("missing file") << "pics/missing.png" << false << "default" << true;
    QTest::newRow("empty, stored screenshot") << "" << true << "stored" << true;
    QTest::newRow("empty, none stored") << "" << false << "default" << true;
}

void TestDetailsPanel::pictures()
{
    QFETCH(QString, imageFile);
    QFETCH(bool, storesScreenshot);
    QFETCH(QString, expected);
    QFETCH(bool, loaderCalled);

    TestEnvironment env;
    QDir().mkpath(env.path(QStringLiteral("pics")));
    QVERIFY(filled(Qt::blue).save(env.path(QStringLiteral("pics/shot.png"))));
    QVERIFY(filled(Qt::blue).save(env.path(QStringLiteral("pics/shot")), "PNG"));
    QVERIFY(filled(Qt::green).save(env.path(QStringLiteral("pics/flyer.jpg")), "JPEG"));
    const QString path = imageFile.isEmpty() ? QString() : env.path(imageFile);
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("ImageFile"), path},
                     {QStringLiteral("FlyerFile"), env.path(QStringLiteral("pics/flyer.jpg"))},
                     {QStringLiteral("RulesFile"), env.path(QStringLiteral("pics/missing.gif"))}});
    FakeHost host;
    DetailsPanel panel(env.ctx, host);
    QStringList loaded;
    panel.setScreenshotLoader([&](const QString& fileName, PictureBox* box) {
        loaded << fileName;
        if (storesScreenshot)
            box->setPicture(filled(Qt::red));
        return storesScreenshot;
    });
    panel.ShowDetails(QStringLiteral("/t/a.vpt"));
    LUDORA_VERIFY_PROMPTS(env.prompts);

    QCOMPARE(loaded, loaderCalled ? QStringList{QStringLiteral("/t/a.vpt")} : QStringList{});
    if (expected == QLatin1String("file"))
        QCOMPARE(centreColour(panel.imgShot), QColor(Qt::blue));
    else if (expected == QLatin1String("stored"))
        QCOMPARE(centreColour(panel.imgShot), QColor(Qt::red));
    else
        QVERIFY(panel.imgShot->picture() == DefaultPicture());
    // The flyer from its JPEG file; a missing rules picture shows the logo, never a stored screenshot.
    const QColor flyer = centreColour(panel.imgFlyer);
    QVERIFY2(flyer.green() > 200 && flyer.red() < 40, qPrintable(flyer.name()));
    QVERIFY(panel.imgRules->picture() == DefaultPicture());
}

void TestDetailsPanel::unreadablePictureStopsTheRest()
{
    TestEnvironment env;
    const QString broken = env.writeFile(QStringLiteral("pics/broken.jpg"), "this is not a picture");
    QVERIFY(filled(Qt::green).save(env.path(QStringLiteral("pics/flyer.png"))));
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("DisplayName"), QStringLiteral("A")},
                     {QStringLiteral("ImageFile"), broken},
                     {QStringLiteral("FlyerFile"), env.path(QStringLiteral("pics/flyer.png"))}});
    FakeHost host;
    DetailsPanel panel(env.ctx, host);
    env.prompts.answerMessage(PromptAnswer::Ok);
    panel.ShowDetails(QStringLiteral("/t/a.vpt"));
    LUDORA_VERIFY_PROMPTS(env.prompts);
    const auto messages = env.prompts.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.startsWith(QStringLiteral("481:  ")), qPrintable(messages[0].text));
    QVERIFY(messages[0].text.contains(broken));
    QCOMPARE(messages[0].title, QStringLiteral("Ludora"));
    // What was filled stays; the flyer is not loaded; the pages can be used.
    QCOMPARE(panel.detailText(2), QStringLiteral("A"));
    QVERIFY(panel.imgShot->picture() == DefaultPicture());
    QVERIFY(panel.imgFlyer->picture() == DefaultPicture());
    QVERIFY(panel.DetTab->isEnabled());
    QVERIFY(!panel.isLoading());
    QVERIFY(!panel.isDirty());
}

void TestDetailsPanel::malformedPicturePathGoesOn()
{
    TestEnvironment env;
    QVERIFY(filled(Qt::green).save(env.path(QStringLiteral("flyer.png"))));
    const QString tooLong = env.path(QString(300, QLatin1Char('x')) + QStringLiteral(".jpg"));
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("ImageFile"), tooLong},
                     {QStringLiteral("FlyerFile"), env.path(QStringLiteral("flyer.png"))}});
    FakeHost host;
    DetailsPanel panel(env.ctx, host);
    int loaderCalls = 0;
    panel.setScreenshotLoader([&](const QString&, PictureBox*) { return ++loaderCalls, false; });
    env.prompts.answerMessage(PromptAnswer::Ok);
    panel.ShowDetails(QStringLiteral("/t/a.vpt"));
    LUDORA_VERIFY_PROMPTS(env.prompts);
    const auto messages = env.prompts.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.startsWith(QStringLiteral("error while: Loading Screen Shot\r36: ")),
             qPrintable(messages[0].text));
    QCOMPARE(messages[0].title, QStringLiteral("Ludora"));
    QCOMPARE(loaderCalls, 0);
    QVERIFY(panel.imgShot->picture() == DefaultPicture());
    QCOMPARE(centreColour(panel.imgFlyer), QColor(Qt::green)); // the next picture still loads
}

void TestDetailsPanel::relativePicturePath()
{
    TestEnvironment env;
    QDir().mkpath(env.path(QStringLiteral("pics")));
    QVERIFY(filled(Qt::blue).save(env.path(QStringLiteral("pics/shot.bmp")), "BMP"));
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("ImageFile"), QStringLiteral("pics/shot.bmp")}});
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(env.root()));
    FakeHost host;
    DetailsPanel panel(env.ctx, host);
    panel.ShowDetails(QStringLiteral("/t/a.vpt"));
    QDir::setCurrent(before);
    LUDORA_VERIFY_PROMPTS(env.prompts);
    QCOMPARE(centreColour(panel.imgShot), QColor(Qt::blue));
}

void TestDetailsPanel::clearDetails()
{
    TestEnvironment env;
    QVERIFY(filled(Qt::blue).save(env.path(QStringLiteral("shot.png"))));
    env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("DisplayName"), QStringLiteral("A")},
                     {QStringLiteral("Notes"), QStringLiteral("n")},
                     {QStringLiteral("PinMame"), 1},
                     {QStringLiteral("Favorite"), 1},
                     {QStringLiteral("ImageFile"), env.path(QStringLiteral("shot.png"))},
                     {QStringLiteral("RulesText"), QStringLiteral("r")}});
    FakeHost host;
    DetailsPanel panel(env.ctx, host);
    QVERIFY(!panel.DetTab->isEnabled()); // empty until a table is shown
    panel.ShowDetails(QStringLiteral("/t/a.vpt"));
    QCOMPARE(centreColour(panel.imgShot), QColor(Qt::blue));
    host.log.clear();

    panel.ClearDetails();
    LUDORA_VERIFY_PROMPTS(env.prompts);
    for (int i = 0; i < 13; ++i)
        QCOMPARE(panel.detailText(i), QString());
    QVERIFY(!panel.chkPinMame->isChecked());
    QVERIFY(!panel.chkFavorite->isChecked());
    for (PictureBox* box : {panel.imgShot, panel.imgFlyer, panel.imgRules})
        QVERIFY(box->picture() == DefaultPicture());
    for (int p = 2; p <= 4; ++p)
        QCOMPARE(host.status.value(p, QStringLiteral("unset")), QString());
    QCOMPARE(panel.commentsLabel()->text(), QString());
    QVERIFY(!panel.DetTab->isEnabled());
    QVERIFY(!panel.isDirty());
    QCOMPARE(DefaultPicture().size(), QSize(325, 295));
}

LUDORA_TEST_MAIN(TestDetailsPanel)
#include "test_detailspanel.moc"
