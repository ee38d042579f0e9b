// Usage: pictures_capture_demo SCREENSHOT.png [SCALE]
// Run under a real display server (xvfb-run): the clipboard round trip goes
// through the X server there.
#include "core/appcontext.h"
#include "pictures/ui/frmpicture.h"
#include "pictures/ui/pictureclipboard.h"
#include "support/fakemainwindow.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace ludora;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SCREENSHOT.png\n", argv[0]);
        return 2;
    }
    QImage picture(1024, 768, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        QLinearGradient sky(0, 0, 0, 768);
        sky.setColorAt(0, QColor(30, 40, 110));
        sky.setColorAt(1, QColor(220, 120, 60));
        p.fillRect(picture.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(240, 240, 250));
        p.setPen(QPen(QColor(20, 20, 20), 6));
        p.drawEllipse(QPoint(512, 300), 150, 150);
        p.setBrush(QColor(40, 150, 60));
        p.drawRect(0, 600, 1024, 168);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(72);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 620, 1024, 120), Qt::AlignCenter, QStringLiteral("1024 x 768"));
    }
    QGuiApplication::clipboard()->setImage(picture);

    QTemporaryDir data;
    QtPrompts prompts;
    AppContext ctx;
    ctx.dataFolder = data.path();
    ctx.prompts = &prompts;
    test::FakeMainWindow main;
    main.mainWidget()->resize(800, 600);
    main.mainWidget()->show();

    auto window = openPictureFromClipboard(ctx, main, QStringLiteral("Attack"));
    if (!window)
        return 1;
    if (argc > 2)
        window->setScale(atoi(argv[2]));
    window->show();
    const QString shot = QString::fromLocal8Bit(argv[1]);
    QTimer::singleShot(800, [&] {
        const QWidget* view = window->findChild<QWidget*>(QStringLiteral("view"));
        std::printf("caption: %s\nview: %dx%d\nwindow: %dx%d\n", qPrintable(window->windowTitle()), view->width(),
                    view->height(), window->width(), window->height());
        window->grab().save(shot);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString(shot).replace(QLatin1String(".png"), QLatin1String("-screen.png")));
        app.quit();
    });
    return app.exec();
}
