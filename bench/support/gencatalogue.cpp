// ludora-gen-catalogue DATADIR ROWS [--files]: writes a synthetic catalogue.
#include "support/cataloguegenerator.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: ludora-gen-catalogue DATADIR ROWS [--files]\n");
        return 2;
    }
    ludora::bench::GeneratorOptions o;
    o.rows = args[2].toInt();
    if (args.contains(QStringLiteral("--files")))
        o.tablesFolder = args[1] + QStringLiteral("/tables");
    if (!ludora::bench::generateCatalogueFile(args[1], o)) {
        std::fprintf(stderr, "could not write the catalogue\n");
        return 1;
    }
    std::printf("%d tables written to %s/pinball.mdb\n", o.rows, qPrintable(args[1]));
    return 0;
}
