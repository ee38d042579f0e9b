#include "browser/ui/detailspanel.h"
#include "browser/ui/detailspicture.h"
#include "support/fakedetailshost.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "ui/picturebox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ludora;
using namespace ludora::test;

namespace {

// Stands in for the main window: a tree column with the notes label, and the
// panel with the alert above it, at the main window's first-run size.
// The shared host on a shown table, locking a real tree and filling a real
// status bar, with no owner for the panel's dialogs.
struct LookHost : FakeDetailsHost {
    LookHost()
    {
        text = QStringLiteral("Attack from Mars");
        index = 2;
        owner = nullptr;
    }
};

// A picture that looks like something: a gradient with a title, so the
// screenshot shows stretching and placement.
QImage samplePicture(const QSize& size, const QColor& a, const QColor& b, const QString& title)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(size.height() / 8);
    f.setBold(true);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, title);
    return image;
}

} // namespace

class TestDetailsLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailsPageFitsTheDefaultWindow();
};

void TestDetailsLook::detailsPageFitsTheDefaultWindow()
{
    TestEnvironment env;
    const QString shot = env.path(QStringLiteral("shots/afm.png"));
    const QString flyer = env.path(QStringLiteral("shots/afm-flyer.jpg"));
    const QString rules = env.path(QStringLiteral("shots/afm-rules.gif"));
    QDir().mkpath(env.path(QStringLiteral("shots")));
    QVERIFY(
        samplePicture({640, 480}, QColor(20, 60, 160), QColor(200, 30, 90), QStringLiteral("SCREEN SHOT")).save(shot));
    QVERIFY(samplePicture({300, 450}, QColor(220, 120, 20), QColor(90, 10, 10), QStringLiteral("FLYER")).save(flyer));
    QVERIFY(
        samplePicture({400, 300}, QColor(10, 120, 60), QColor(10, 30, 30), QStringLiteral("RULES")).save(rules, "GIF")
        || samplePicture({400, 300}, QColor(10, 120, 60), QColor(10, 30, 30), QStringLiteral("RULES"))
               .save(rules, "PNG"));
    const QString table = env.writeFile(QStringLiteral("tables/Attack from Mars.vpt"), "vpt");
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Attack from Mars")},
                     {QStringLiteral("FileName"), table},
                     {QStringLiteral("Author"), QStringLiteral("Bally / JP")},
                     {QStringLiteral("Version"), QStringLiteral("1.2")},
                     {QStringLiteral("Company"), QStringLiteral("Bally")},
                     {QStringLiteral("Year"), QStringLiteral("1995")},
                     {QStringLiteral("ImageFile"), shot},
                     {QStringLiteral("FlyerFile"), flyer},
                     {QStringLiteral("RulesFile"), rules},
                     {QStringLiteral("Notes"),
                      QStringLiteral("Martians invade!\r\nShoot the saucer to collect.\r\nTotal annihilation wins.")},
                     {QStringLiteral("PinMame"), 1},
                     {QStringLiteral("Favorite"), 1},
                     {QStringLiteral("FileDate"), QStringLiteral("2023-11-02 21:14:05")},
                     {QStringLiteral("TimesPlayed"), 7},
                     {QStringLiteral("LastPlayed"), QStringLiteral("2024-03-01 20:00:00")},
                     {QStringLiteral("RulesText"), QStringLiteral("1. Shoot the saucer.\r\n2. Win.")}});

    QWidget window;
    window.resize(638, 459);
    LookHost host;
    host.tag = table;
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("All Tables")});
    new QTreeWidgetItem(root, {QStringLiteral("Attack from Mars")});
    new QTreeWidgetItem(root, {QStringLiteral("Medieval Madness")});
    root->setExpanded(true);
    host.tree = tree;
    auto* status = new QStatusBar;
    host.statusBar = status;

    DetailsPanel panel(env.ctx, host, nullptr);
    auto* left = new QVBoxLayout;
    left->addWidget(tree, 1);
    auto* notesRow = new QHBoxLayout;
    notesRow->addWidget(new QLabel(QStringLiteral("Notes:")), 0, Qt::AlignTop);
    notesRow->addWidget(panel.commentsLabel(), 1);
    left->addLayout(notesRow);
    auto* right = new QVBoxLayout;
    right->addWidget(panel.alertPanel());
    right->addWidget(&panel, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 35);
    columns->addLayout(right, 65);
    auto* outer = new QVBoxLayout(&window);
    outer->addLayout(columns, 1);
    outer->addWidget(status);

    panel.ShowDetails(table);
    LUDORA_VERIFY_PROMPTS(env.prompts);
    panel.DetTab->setCurrentIndex(3);
    window.show();
    QCoreApplication::processEvents();

    // Every control of the Details page is inside the page and no shorter than it asks to be.
    QWidget* page = panel.DetTab->widget(3);
    const QList<QWidget*> controls = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : controls) {
        if (!w->isVisible())
            continue;
        QVERIFY2(page->rect().contains(w->geometry()), qPrintable(w->objectName()));
        QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(w->objectName()));
    }
    // The panel's share of the main window at its first-run size is about 400 x 380.
    const QSize least = panel.minimumSizeHint();
    QVERIFY2(least.width() <= 400 && least.height() <= 380,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));

    // A picture box covers its page and follows the window's size.
    panel.DetTab->setCurrentIndex(0);
    for (const QSize size : {QSize(638, 459), QSize(1000, 760)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(panel.imgShot->size(), panel.DetTab->widget(0)->size());
        const QImage seen = panel.imgShot->grab().toImage();
        const QColor corner = seen.pixelColor(seen.width() - 3, seen.height() - 3);
        QVERIFY2(corner.red() > 150 && corner.blue() < 150, qPrintable(corner.name())); // the shot's far corner
    }
    window.resize(638, 459);
    panel.DetTab->setCurrentIndex(3);
    QCoreApplication::processEvents();

    const QByteArray dir = qgetenv("LUDORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const QString d = QString::fromLocal8Bit(dir);
        window.grab().save(d + QStringLiteral("/details-page.png"));
        for (int tab : {0, 1, 2, 4}) {
            panel.DetTab->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            window.grab().save(d + QStringLiteral("/details-tab%1.png").arg(tab));
        }
        panel.DetTab->setCurrentIndex(3);
        panel.setDetailText(4, QStringLiteral("Bally / John Popadiuk"));
        QCoreApplication::processEvents();
        window.grab().save(d + QStringLiteral("/details-dirty.png"));
        panel.ClearDetails();
        panel.SetEditMode(false);
        panel.DetTab->setCurrentIndex(0);
        QCoreApplication::processEvents();
        window.grab().save(d + QStringLiteral("/details-empty.png"));
        DefaultPicture().save(d + QStringLiteral("/default-picture.png"));
    }
}

LUDORA_TEST_MAIN(TestDetailsLook)
#include "test_detailslook.moc"
