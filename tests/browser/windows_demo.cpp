// A manual check on a real display (Xvfb with a window manager): the main
// window over a data folder, in a dark Fusion scheme when asked, with one of the
// other windows open beside it, for screenshots of how they look.
//   browser_windows_demo DATA [--dark] [--select NAME] [--edit] [--pending]
//                        [--identify] [--tableinfo]
#include "app/entry.h"
#include "app/startup.h"
#include "browser/ui/cataloguetreemodel.h"
#include "browser/ui/frmpinball.h"
#include "catalogue/cataloguedatabase.h"
#include "core/appcontext.h"
#include "core/datafolder.h"
#include "core/settingsstore.h"
#include "ui/prompts.h"
#include "vps/ui/frmidentify.h"
#include "vptinfo/ui/frmreadvpt.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeView>

using namespace ludora;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUDORA"));
    const QStringList args = QApplication::arguments();
    if (args.size() < 2)
        return 2;
    if (args.contains(QStringLiteral("--dark"))) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette p;
        p.setColor(QPalette::Window, QColor(45, 45, 48));
        p.setColor(QPalette::WindowText, QColor(225, 225, 225));
        p.setColor(QPalette::Base, QColor(30, 30, 32));
        p.setColor(QPalette::AlternateBase, QColor(40, 40, 44));
        p.setColor(QPalette::Text, QColor(225, 225, 225));
        p.setColor(QPalette::Button, QColor(55, 55, 60));
        p.setColor(QPalette::ButtonText, QColor(225, 225, 225));
        p.setColor(QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Link, QColor(110, 170, 255));
        p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
        p.setColor(QPalette::ToolTipText, QColor(225, 225, 225));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
        QApplication::setPalette(p);
    }
    QtPrompts prompts;
    const DataFolder folder = resolveDataFolder(args.at(1), QString());
    SettingsStore settings;
    CatalogueDatabase db;
    Clock clock;
    AppContext ctx = makeContext(folder, settings, clock, &prompts);
    StartupFailure failure;
    if (!runStartup(ctx, db, settings, folder.isDefault, &failure))
        return 1;
    frmPinball window(ctx);
    window.setModalRunner([](QDialog& d) { return d.exec(); });
    window.load();
    window.show();
    const qsizetype at = args.indexOf(QStringLiteral("--select"));
    if (at > 0 && at + 1 < args.size()) {
        for (int p = 1; p <= window.nodeCount(); ++p)
            if (window.nodeAt(p).data(Qt::DisplayRole).toString() == args.at(at + 1)) {
                window.tvwDB->setCurrentIndex(window.nodeAt(p));
                window.tvwDB_NodeClick();
                break;
            }
    }
    if (args.contains(QStringLiteral("--edit")))
        window.setDetailText(4, window.detailText(4) + QStringLiteral(" (edited)"));
    if (args.contains(QStringLiteral("--pending")))
        window.MarkSelectionChanged(true);
    std::unique_ptr<QDialog> other;
    if (args.contains(QStringLiteral("--identify")))
        other = std::make_unique<frmIdentify>(ctx, &window, &window);
    else if (args.contains(QStringLiteral("--tableinfo")))
        other = std::make_unique<frmReadVPT>(ctx, &window, &window);
    if (other)
        QTimer::singleShot(300, other.get(), [&] { other->show(); });
    return app.exec();
}
