#include "pictures/cdibsection.h"
#include "pictures/ui/frmpicture.h"
#include "pictures/ui/pictureclipboard.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QClipboard>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

using namespace ludora;
using namespace ludora::test;

namespace {

// A clipboard picture with a distinct top and bottom.
QImage clipboardPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 200));
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(230, (x * 255) / width, 40));
    return image;
}

QSize jpegSize(const QString& path)
{
    QImageReader reader(path, "jpeg");
    return reader.canRead() ? reader.size() : QSize();
}

// One capture window over a sandbox, opened the way the main window opens it.
struct Capture {
    TestEnvironment env;
    FakeMainWindow main;
    std::unique_ptr<frmPicture> window;

    explicit Capture(const QImage& picture = clipboardPicture(1024, 768),
                     const QString& table = QStringLiteral("Attack"))
    {
        main.details[0] = QStringLiteral("7"); // the main window shows a record
        QGuiApplication::clipboard()->setImage(picture);
        window = openPictureFromClipboard(env.ctx, main, table);
        if (window)
            window->show();
    }
    QWidget* view() const { return window->findChild<QWidget*>(QStringLiteral("view")); }
    QAction* action(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    QString panel(int i) const { return window->findChild<QLabel*>(QStringLiteral("StatusCtlPanel%1").arg(i))->text(); }
    QString checkedScales() const
    {
        QString s;
        for (const char* name : {"MENU_1", "MENU_2", "MENU_4", "MENU_8"})
            if (action(name)->isChecked())
                s += QString::fromLatin1(name).mid(5);
        return s;
    }
};

// Where the picture can be seen: the whole picture lies between the toolbar and
// the status bar, centred where the window is larger; scroll bars reach the
// rest where the screen is too small; the window stays on the screen's free area.
void verifyPictureArea(const Capture& c)
{
    QWidget* w = c.window.get();
    QApplication::processEvents(); // the window system's answer to the last resize and move
    auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("viewScroll"));
    QVERIFY(scroll);
    const QRect viewport(scroll->viewport()->mapTo(w, QPoint()), scroll->viewport()->size());
    const QRect picture(c.view()->mapTo(w, QPoint()), c.view()->size());
    QVERIFY(w->findChild<QToolBar*>(QStringLiteral("ToolbarCtl"))->geometry().bottom() < viewport.top());
    QVERIFY(w->findChild<QStatusBar*>(QStringLiteral("StatusCtl"))->geometry().top() > viewport.bottom());
    QVERIFY(w->rect().contains(viewport));
    QVERIFY2(w->screen()->availableGeometry().contains(w->frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 outside the screen")
                            .arg(w->frameGeometry().x())
                            .arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())));
    if (picture.width() <= viewport.width()) {
        QVERIFY(picture.left() >= viewport.left() && picture.right() <= viewport.right());
        QVERIFY(qAbs((picture.left() - viewport.left()) - (viewport.right() - picture.right())) <= 1); // centred
    } else {
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), picture.width() - viewport.width());
    }
    if (picture.height() <= viewport.height()) {
        QVERIFY(picture.top() >= viewport.top() && picture.bottom() <= viewport.bottom());
        QVERIFY(qAbs((picture.top() - viewport.top()) - (viewport.bottom() - picture.bottom())) <= 1);
    } else {
        QCOMPARE(scroll->verticalScrollBar()->maximum(), picture.height() - viewport.height());
    }
}

} // namespace

class TestFrmPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noPictureOnTheClipboard()
    {
        TestEnvironment env;
        FakeMainWindow main;
        QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
        env.prompts.answerMessage(PromptAnswer::Ok);
        QVERIFY(!openPictureFromClipboard(env.ctx, main, QStringLiteral("Attack")));
        QCOMPARE(env.prompts.count(), 1);
        const auto& call = env.prompts.last();
        QCOMPARE(call.text, QStringLiteral("No valid Image in the clipboard"));
        QCOMPARE(call.title, main.caption());
        QCOMPARE(call.icon, PromptIcon::Information);
        QCOMPARE(call.buttons, PromptButtons::Ok);
        QVERIFY(!QFile::exists(env.path(QStringLiteral("temp.jpg"))));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void freshWindowBeforeThePaste()
    {
        TestEnvironment env;
        FakeMainWindow main;
        frmPicture w(env.ctx, &main, main.mainWidget());
        QCOMPARE(w.windowTitle(), QStringLiteral("Ludora Capture"));
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("view"))->toolTip(), QStringLiteral("Empty"));
        QCOMPARE(w.scale(), 2);
        QVERIFY(w.currentFile().isEmpty());
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("MENU_SAVEAS"))->isEnabled());
        QVERIFY(w.findChild<QAction*>(QStringLiteral("MENU_2"))->isChecked());
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("MENU_1"))->isChecked());
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("mnuPaste"))->isVisible());
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("mnuSet"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(w.findChild<QAction*>(QStringLiteral("MENU_8"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+F8")));
    }

    void pastedPictureShowsAtHalfSize()
    {
        Capture c;
        QVERIFY(c.window);
        const QString jpeg = c.env.path(QStringLiteral("temp.jpg"));
        QCOMPARE(jpegSize(jpeg), QSize(1024, 768)); // written at full size
        QVERIFY(!QFile::exists(c.env.path(QStringLiteral("temp.bmp"))));
        QCOMPARE(QFileInfo(c.window->currentFile()), QFileInfo(jpeg));
        QCOMPARE(c.window->picture().dib_width(), 512);
        QCOMPARE(c.window->picture().dib_height(), 384);
        QCOMPARE(c.view()->size(), QSize(512, 384));
        QVERIFY(c.window->windowTitle().endsWith(QLatin1String("512X384")));
        QCOMPARE(c.window->windowTitle(), QStringLiteral("Ludora Capture - 512X384"));
        QCOMPARE(c.panel(2), QStringLiteral("512X384"));
        QCOMPARE(c.checkedScales(), QStringLiteral("2"));
        QVERIFY(c.action("MENU_SAVEAS")->isEnabled());
        QVERIFY(c.window->findChild<QMenu*>(QStringLiteral("MENU_SIZE"))->isEnabled());
        QCOMPARE(QFileInfo(c.view()->toolTip()), QFileInfo(jpeg));
        QCOMPARE(c.window->tableName(), QStringLiteral("Attack"));
        // The picture is the clipboard's, the right way up.
        const QImage shown = c.window->picture().toQImage();
        QVERIFY(qAbs(shown.pixelColor(5, 5).red() - 230) < 30);
        QVERIFY(qAbs(shown.pixelColor(5, 380).blue() - 200) < 30);
        LUDORA_VERIFY_PROMPTS(c.env.prompts);
    }

    void scaleEntries_data()
    {
        QTest::addColumn<int>("pastedWidth");
        QTest::addColumn<int>("pastedHeight");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("1:1") << 1024 << 768 << 1 << QSize(1024, 768);
        QTest::newRow("1:4") << 1024 << 768 << 4 << QSize(256, 192);
        QTest::newRow("1:8") << 1024 << 768 << 8 << QSize(128, 96);
        QTest::newRow("1023 wide at 1:2 rounds up") << 1023 << 767 << 2 << QSize(512, 384);
    }
    void scaleEntries()
    {
        QFETCH(int, pastedWidth);
        QFETCH(int, pastedHeight);
        QFETCH(int, scale);
        QFETCH(QSize, shown);
        Capture c(clipboardPicture(pastedWidth, pastedHeight));
        QVERIFY(c.window);
        if (scale != 2)
            c.action(qPrintable(QStringLiteral("MENU_%1").arg(scale)))->trigger();
        const QString size = QStringLiteral("%1X%2").arg(shown.width()).arg(shown.height());
        QCOMPARE(c.view()->size(), shown);
        QCOMPARE(c.window->windowTitle(), QStringLiteral("Ludora Capture - ") + size);
        QCOMPARE(c.panel(2), size);
        QCOMPARE(c.checkedScales(), QString::number(scale));
        verifyPictureArea(c);
    }

    // A picture larger than the screen at 1:1: the window fills at most the
    // screen's free area, moves back onto it, and scrolls the picture.
    void largerThanTheScreen_data()
    {
        QTest::addColumn<QSize>("pasted");
        QTest::addColumn<QPoint>("placed");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("wider and higher") << area.size() * 3 << area.topLeft();
        QTest::newRow("wider, from the bottom right")
            << QSize(area.width() * 2, area.height() / 3) << area.bottomRight() - QPoint(60, 60);
        QTest::newRow("higher only") << QSize(area.width() / 3, area.height() * 2) << area.center();
    }
    void largerThanTheScreen()
    {
        QFETCH(QSize, pasted);
        QFETCH(QPoint, placed);
        Capture c(clipboardPicture(pasted.width(), pasted.height()));
        QVERIFY(c.window);
        c.window->move(placed);
        c.action("MENU_1")->trigger();
        QCOMPARE(c.view()->size(), pasted);
        QCOMPARE(c.checkedScales(), QStringLiteral("1"));
        verifyPictureArea(c);
        // Back to 1:8: the window shrinks around the picture again.
        c.action("MENU_8")->trigger();
        QCOMPARE(c.checkedScales(), QStringLiteral("8"));
        verifyPictureArea(c);
    }

    // The four scales are one group: choosing one takes the mark off the others.
    void scalesAreOneChoice()
    {
        Capture c;
        QVERIFY(c.window);
        for (const char* name : {"MENU_4", "MENU_1", "MENU_8", "MENU_8", "MENU_2"}) {
            c.action(name)->trigger();
            QCOMPARE(c.checkedScales(), QString::fromLatin1(name).mid(5));
        }
        QVERIFY(c.action("MENU_1")->actionGroup() && c.action("MENU_1")->actionGroup()->isExclusive());
    }

    void failedReadLeavesTheWindowAsItWas()
    {
        Capture c;
        QVERIFY(c.window);
        const QString bad = c.env.writeFile(QStringLiteral("bad.jpg"), QByteArray("not a jpeg at all"));
        c.env.prompts.answerMessage(PromptAnswer::Ok);
        QVERIFY(!c.window->DisplayJPEGFile(bad));
        QCOMPARE(c.env.prompts.count(), 1);
        QVERIFY(c.env.prompts.last().text.contains(QLatin1String("FAILED TO READ IMAGE PARAMS")));
        QCOMPARE(c.env.prompts.last().icon, PromptIcon::Warning);
        QCOMPARE(c.view()->size(), QSize(512, 384));
        QCOMPARE(c.window->picture().dib_width(), 512);
        QCOMPARE(c.window->windowTitle(), QStringLiteral("Ludora Capture - 512X384"));
        QVERIFY(c.view()->toolTip().endsWith(QLatin1String("temp.jpg")));

        // A bitmap disables the Scale menu and stays at full size.
        const QString bmp = c.env.path(QStringLiteral("shot.bmp"));
        QVERIFY(clipboardPicture(40, 30).save(bmp, "BMP"));
        QVERIFY(c.window->DisplayBitmapFile(bmp));
        QCOMPARE(c.view()->size(), QSize(40, 30));
        QVERIFY(!c.window->findChild<QMenu*>(QStringLiteral("MENU_SIZE"))->isEnabled());
    }

    void failedScaleReadKeepsTheShownPicture()
    {
        Capture c;
        QVERIFY(c.window);
        c.env.writeFile(QStringLiteral("temp.jpg"), QByteArray("damaged"));
        c.env.prompts.answerMessage(PromptAnswer::Ok);
        c.action("MENU_8")->trigger();
        QCOMPARE(c.env.prompts.messages().size(), 1);
        QVERIFY(c.env.prompts.last().text.startsWith(QLatin1String("IJL ERROR: [")));
        QCOMPARE(c.env.prompts.last().title, QStringLiteral("libjpeg-turbo"));
        QCOMPARE(c.view()->size(), QSize(512, 384));
        QCOMPARE(c.window->windowTitle(), QStringLiteral("Ludora Capture - 512X384"));
        QCOMPARE(c.panel(2), QStringLiteral("512X384"));
        QCOMPARE(c.checkedScales(), QStringLiteral("2"));
    }

    void pasteFailures_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("bitmap cannot be written") << "temp.bmp"
                                                  << "Can't write the work file" << QSize(320, 240);
        QTest::newRow("JPEG cannot be written") << "temp.jpg"
                                                << "Can't write the JPEG file" << QSize(200, 100);
    }
    void pasteFailures()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, message);
        QFETCH(QSize, shown);
        TestEnvironment env;
        FakeMainWindow main;
        QVERIFY(QDir(env.root()).mkdir(blocked)); // a folder where the work file should go
        QGuiApplication::clipboard()->setImage(clipboardPicture(200, 100));
        env.prompts.answerMessage(PromptAnswer::Ok);
        auto window = openPictureFromClipboard(env.ctx, main, QStringLiteral("Attack"));
        QVERIFY(window);
        QCOMPARE(env.prompts.messages().size(), 1);
        QVERIFY(env.prompts.last().text.startsWith(message));
        // Nothing stale is shown: either no picture, or the pasted bitmap at full size.
        QCOMPARE(window->findChild<QWidget*>(QStringLiteral("view"))->size(), shown);
        QVERIFY(window->currentFile().isEmpty());
        if (blocked == QLatin1String("temp.jpg")) {
            QVERIFY(!QFile::exists(env.path(QStringLiteral("temp.bmp"))));
            QCOMPARE(window->windowTitle(), QStringLiteral("Ludora Capture - 200X100"));
        } else {
            QCOMPARE(window->windowTitle(), QStringLiteral("Ludora Capture"));
            QVERIFY(!window->findChild<QAction*>(QStringLiteral("MENU_SAVEAS"))->isEnabled());
        }
    }

    void isJpegName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("jpeg");
        QTest::newRow("jpg") << "/p/a.jpg" << true;
        QTest::newRow("upper case JPEG") << "/p/A.JPEG" << true;
        QTest::newRow("jpe") << "C:\\p\\a.Jpe" << true;
        QTest::newRow("bmp") << "/p/temp.bmp" << false;
        QTest::newRow("jpg inside the name") << "/p/a.jpg.bmp" << false;
        QTest::newRow("no extension") << "/p/picture" << false;
        QTest::newRow("jpgx") << "/p/a.jpgx" << false;
    }
    void isJpegName()
    {
        QFETCH(QString, path);
        QFETCH(bool, jpeg);
        QCOMPARE(frmPicture::IsJPEGName(path), jpeg);
    }

    void saveAndSetStoresThePathAndTheFolder_data()
    {
        QTest::addColumn<bool>("byF2");
        QTest::newRow("menu") << false;
        QTest::newRow("F2 over the picture") << true;
    }
    void saveAndSetStoresThePathAndTheFolder()
    {
        QFETCH(bool, byF2);
        Capture c;
        QVERIFY(c.window);
        QDir(c.env.root()).mkpath(QStringLiteral("last"));
        QDir(c.env.root()).mkpath(QStringLiteral("other"));
        c.env.ctx.lastPictureFolder = c.env.path(QStringLiteral("last")) + QLatin1Char('/');
        c.action("MENU_4")->trigger(); // saved as shown, not as pasted
        const QString target = c.env.path(QStringLiteral("other/Attack shot.jpg"));
        c.env.prompts.answerFile(target);
        int storedWhenSaved = -1;
        c.main.onChange = [&] { storedWhenSaved = c.main.details[7] == target ? 1 : 0; };

        if (byF2) {
            QTest::keyRelease(c.view(), Qt::Key_F2, Qt::ControlModifier); // the 1:2 entry's chord: no save
            QCOMPARE(c.env.prompts.count(), 0);
            QTest::keyRelease(c.view(), Qt::Key_F2);
        } else {
            c.action("mnuSet")->trigger();
        }

        const auto& dialog = c.env.prompts.calls().first();
        QCOMPARE(dialog.kind, ScriptedPrompts::Kind::SaveFile);
        QCOMPARE(QFileInfo(dialog.text), QFileInfo(c.env.path(QStringLiteral("last/Attack.jpg"))));
        QCOMPARE(dialog.filter, QStringLiteral("JPEG Files (*.jpg *.jpe *.jpeg)"));
        QCOMPARE(jpegSize(target), QSize(256, 192));
        QCOMPARE(c.main.details[7], target);
        QCOMPARE(storedWhenSaved, 1);
        QCOMPARE(c.main.changeClicks, 1);
        QCOMPARE(c.env.ctx.lastPictureFolder, c.env.path(QStringLiteral("other")) + QLatin1Char('/'));
        QVERIFY(!c.window->isVisible());
        QCOMPARE(c.window->result(), int(QDialog::Accepted));
        LUDORA_VERIFY_PROMPTS(c.env.prompts);
    }

    // With no record shown there is nothing to set the picture on: Save and Set
    // saves the file alone and leaves the main window's boxes as they were.
    void escapeClosesTheWindow()
    {
        Capture c;
        QVERIFY(c.window);
        c.view()->setFocus();
        QTest::keyClick(c.view(), Qt::Key_Escape);
        QVERIFY(!c.window->isVisible());
        QCOMPARE(c.window->result(), int(QDialog::Rejected));
    }

    void saveAndSetWithoutARecordSavesOnly()
    {
        Capture c;
        QVERIFY(c.window);
        c.main.details[0].clear();
        const QString target = c.env.path(QStringLiteral("alone.jpg"));
        c.env.prompts.answerFile(target);
        c.window->mnuSet_Click();
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(c.main.details[7].isEmpty());
        QCOMPARE(c.main.changeClicks, 0);
        QVERIFY(!c.window->isVisible());
        LUDORA_VERIFY_PROMPTS(c.env.prompts);
    }

    void saveAndSetStopsWhenTheFileCannotBeWritten()
    {
        Capture c;
        QVERIFY(c.window);
        c.env.ctx.lastPictureFolder = QStringLiteral("/kept/");
        c.env.prompts.answerFile(c.env.path(QStringLiteral("missing/folder/x.jpg")));
        c.env.prompts.answerMessage(PromptAnswer::Ok);
        c.window->mnuSet_Click();
        QCOMPARE(c.env.prompts.messages().size(), 1);
        QCOMPARE(c.env.prompts.messages().first().icon, PromptIcon::Warning);
        QVERIFY(c.main.details[7].isEmpty());
        QCOMPARE(c.main.changeClicks, 0);
        QCOMPARE(c.env.ctx.lastPictureFolder, QStringLiteral("/kept/"));
        QVERIFY(c.window->isVisible());
        LUDORA_VERIFY_PROMPTS(c.env.prompts);
    }

    void saveOnly_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("cancelled") << ""
                                   << "";
        QTest::newRow("saved") << "pics/Copy.jpeg"
                               << "pics/Copy.jpeg";
        QTest::newRow("default extension") << "pics/Named"
                                           << "pics/Named.jpg";
    }
    void saveOnly()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        Capture c;
        QVERIFY(c.window);
        QDir(c.env.root()).mkpath(QStringLiteral("pics"));
        c.env.ctx.lastPictureFolder = QStringLiteral("/before/");
        c.env.prompts.answerFile(answer.isEmpty() ? QString() : c.env.path(answer));
        c.action("MENU_SAVEAS")->trigger();
        QCOMPARE(c.main.changeClicks, 0);
        QVERIFY(c.main.details[7].isEmpty());
        if (written.isEmpty()) {
            QCOMPARE(c.env.ctx.lastPictureFolder, QStringLiteral("/before/"));
            QVERIFY(c.window->isVisible());
            QCOMPARE(QDir(c.env.path(QStringLiteral("pics"))).entryList(QDir::Files), QStringList());
        } else {
            QCOMPARE(jpegSize(c.env.path(written)), QSize(512, 384));
            QCOMPARE(c.env.ctx.lastPictureFolder, c.env.path(QStringLiteral("pics")) + QLatin1Char('/'));
            QVERIFY(!c.window->isVisible());
        }
        LUDORA_VERIFY_PROMPTS(c.env.prompts);
    }

    void proposedFileName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("table name") << "Attack"
                                    << "/pics/"
                                    << "/pics/Attack.jpg";
        QTest::newRow("folder without separator") << "Attack"
                                                  << "/pics"
                                                  << "/pics/Attack.jpg";
        QTest::newRow("slash in the name") << "AC/DC"
                                           << "/pics/"
                                           << "/pics/AC-DC.jpg";
        QTest::newRow("no table name") << ""
                                       << "/pics/"
                                       << "/pics/";
        // No folder remembered: the user's pictures folder, never the working directory.
        QTest::newRow("no folder yet") << "Attack"
                                       << ""
                                       << QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                                              .filePath(QStringLiteral("Attack.jpg"));
    }
    void proposedFileName()
    {
        QFETCH(QString, table);
        QFETCH(QString, folder);
        QFETCH(QString, proposed);
        Capture c(clipboardPicture(64, 48), table);
        QVERIFY(c.window);
        c.env.ctx.lastPictureFolder = folder;
        c.env.prompts.answerFile(QString());
        QVERIFY(c.window->SavePictureAs().isEmpty());
        QCOMPARE(c.env.prompts.last().text, proposed);
        LUDORA_VERIFY_PROMPTS(c.env.prompts);
    }

    void exitKeepsTheTemporaryJpeg()
    {
        Capture c;
        QVERIFY(c.window);
        c.action("MENU_EXIT")->trigger();
        QVERIFY(!c.window->isVisible());
        QCOMPARE(c.window->result(), int(QDialog::Rejected));
        QCOMPARE(jpegSize(c.env.path(QStringLiteral("temp.jpg"))), QSize(1024, 768));
        QCOMPARE(c.main.changeClicks, 0);
    }
};

LUDORA_TEST_MAIN(TestFrmPicture)
#include "test_frmpicture.moc"
