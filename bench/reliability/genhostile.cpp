// Writes the hostile files the reliability figures are measured on, into the
// folder given (made as needed):
//   deep-chain.vpt    35,000 storages, each inside the one before
//   wide.vpt          30,000 sibling streams in TableInfo
//   wide-game.vpt     30,000 sibling streams beside TableInfo
//   shared-chain.vpt  1,000 custom streams of TableInfo on one 1 MB chain
//   huge-claim.jpg    a progressive JPEG claiming 49,168 x 55,551 pixels
//   scan-bomb.jpg     a progressive JPEG with 20,000 scans
//   ludora-gen-hostile FOLDER

#include "support/compoundfilebuilder.h"
#include "support/hostilefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace ludora::test;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ludora-gen-hostile FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return false;
        }
        std::printf("%s  %lld bytes\n", name, static_cast<long long>(bytes.size()));
        return true;
    };
    const bool ok = write("deep-chain.vpt", hostileTable(HostileTable::DeepStorageChain))
        && write("wide.vpt", hostileTable(HostileTable::WideTableInfo))
        && write("wide-game.vpt", hostileTable(HostileTable::WideDirectory))
        && write("shared-chain.vpt", hostileTable(HostileTable::SharedChain))
        && write("huge-claim.jpg", jpegClaimingSize(49168, 55551)) && write("scan-bomb.jpg", jpegScanBomb(20000));
    return ok ? 0 : 1;
}
