// Every window of the program opens inside the screen's free area at 2x
// scaling: a 1280 x 1024 screen is 640 x 512 logical pixels there, and a window
// sized for a normal screen would put its buttons off it.
#include "browser/ui/frmpinball.h"
#include "dialogs/ui/frmabout.h"
#include "history/ui/frmstatistics.h"
#include "import/ui/frmimport.h"
#include "maintenance/ui/frmcrc.h"
#include "maintenance/ui/frmsearch.h"
#include "maintenance/ui/frmsettings.h"
#include "maintenance/ui/frmutility.h"
#include "pictures/ui/frmpicture.h"
#include "pictures/ui/pictureclipboard.h"
#include "standalone/ui/frmchecktables.h"
#include "support/testenv.h"
#include "vps/ui/frmidentify.h"
#include "vps/ui/frmvpsupdate.h"
#include "vptinfo/ui/frmreadvpt.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLocale>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace ludora;
using namespace ludora::test;

class TestScreen2x : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theScreenIsScaled()
    {
        const QScreen* s = QGuiApplication::primaryScreen();
        QCOMPARE(s->devicePixelRatio(), 2.0);
        QCOMPARE(s->availableGeometry().size(), QSize(640, 512));
    }

    void everyWindowOpensInsideTheScreen_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* name :
             {"frmPinball", "frmIdentify", "frmReadVPT", "frmsearch", "frmCRC", "frmSettings", "frmUtility", "frmAbout",
              "frmImport", "frmVpsUpdate", "frmPicture", "FrmCheckTables", "frmStatistics"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyWindowOpensInsideTheScreen()
    {
        QFETCH(QString, window);
        TestEnvironment env;
        env.prompts.setLenient(true);
        env.ctx.simulatorPath = QStringLiteral("/bin/true");
        QVariantMap row;
        row.insert(QStringLiteral("DisplayName"), QStringLiteral("Count Down"));
        row.insert(QStringLiteral("FileName"), env.writeFile(QStringLiteral("tables/Count Down.vpx"), "x"));
        env.insertTable(row);
        frmPinball main(env.ctx);
        main.setModalRunner([](QDialog&) { return 0; });
        main.load();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        std::unique_ptr<QWidget> shown;
        if (window == QLatin1String("frmPinball")) {
            // The main window itself, at its first-run size.
        } else if (window == QLatin1String("frmIdentify")) {
            shown = std::make_unique<frmIdentify>(env.ctx, &main, &main);
        } else if (window == QLatin1String("frmReadVPT")) {
            shown = std::make_unique<frmReadVPT>(env.ctx, &main, &main);
        } else if (window == QLatin1String("frmsearch")) {
            shown = std::make_unique<frmsearch>(env.ctx, &main, &main);
        } else if (window == QLatin1String("frmCRC")) {
            shown = std::make_unique<frmCRC>(env.ctx, &main, &main);
        } else if (window == QLatin1String("frmSettings")) {
            shown = std::make_unique<frmSettings>(env.ctx, &main, &main);
        } else if (window == QLatin1String("frmUtility")) {
            shown = std::make_unique<frmUtility>(env.ctx, &main, &main);
        } else if (window == QLatin1String("frmAbout")) {
            shown = std::make_unique<frmAbout>(env.ctx, &main, &main);
        } else if (window == QLatin1String("frmImport")) {
            shown = std::make_unique<frmImport>(env.ctx, &main, &main);
        } else if (window == QLatin1String("frmVpsUpdate")) {
            shown = std::make_unique<frmVpsUpdate>(env.ctx, &main);
        } else if (window == QLatin1String("FrmCheckTables")) {
            shown = std::make_unique<FrmCheckTables>(env.ctx, &main);
        } else if (window == QLatin1String("frmStatistics")) {
            shown = std::make_unique<frmStatistics>(env.ctx, &main);
        } else if (window == QLatin1String("frmPicture")) {
            // A picture larger than the screen: the window fits and scrolls.
            QImage picture(1920, 1080, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QGuiApplication::clipboard()->setImage(picture);
            shown = openPictureFromClipboard(env.ctx, main, QStringLiteral("Count Down"));
            QVERIFY(shown);
        }
        QWidget* w = shown ? shown.get() : &main;
        if (shown) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        QApplication::processEvents();
        const QRect area = w->screen()->availableGeometry();
        QVERIFY2(area.contains(w->frameGeometry()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
                                .arg(window)
                                .arg(w->frameGeometry().x())
                                .arg(w->frameGeometry().y())
                                .arg(w->frameGeometry().width())
                                .arg(w->frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            // Let a window that started work on show stop it before it goes.
            QMetaObject::invokeMethod(dialog, "cancelIdentify", Qt::DirectConnection);
            dialog->hide();
        }
    }
};

int main(int argc, char** argv)
{
    // A 1280 x 1024 screen at 2x: the offscreen platform takes its screens from a file.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({"screens":[{"name":"big","x":0,"y":0,"width":1280,"height":1024,"logicalDpi":96,)"
            R"("logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    TestScreen2x tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_screen2x.moc"
