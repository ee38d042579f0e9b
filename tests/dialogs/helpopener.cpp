// Opens Help > Contents for the data folder given, as the main window does, on
// whatever display the environment names; used by the help test under Xvfb.
#include "core/appcontext.h"
#include "dialogs/ui/helpmenu.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ludora::AppContext ctx;
    ctx.dataFolder = QString::fromLocal8Bit(argv[1]);
    // Waits for the opener's outcome, as the running window would.
    ludora::showHelpContents(ctx, nullptr, [] { QCoreApplication::quit(); });
    return app.exec();
}
