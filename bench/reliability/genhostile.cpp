// Writes the hostile files the reliability figures are measured on, into the
// folder given (made as needed):
//   deep-chain.vpt    35,000 storages, each inside the one before
//   wide.vpt          30,000 sibling streams in TableInfo
//   wide-game.vpt     30,000 sibling streams beside TableInfo
//   shared-chain.vpt  1,000 custom streams of TableInfo on one 1 MB chain
//   huge-claim.jpg    a progressive JPEG claiming 49,168 x 55,551 pixels
//   scan-bomb.jpg     a progressive JPEG with 20,000 scans
//   grey-9400.jpg     a grey progressive JPEG claiming 9,400 x 9,400 pixels
//   vps-huge-numbers.json  a VPS database whose numbers are 1e308 and the like
//   vps-sparse-1g.json     a VPS database file of 1 GB, sparse (no block written)
//   vps-good.json          a small sound VPS database (the baseline)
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
        && write("huge-claim.jpg", jpegClaimingSize(49168, 55551)) && write("scan-bomb.jpg", jpegScanBomb(20000))
        && write("grey-9400.jpg", jpegClaimingSize(9400, 9400))
        && write("vps-huge-numbers.json",
                 R"([{"id":1e308,"name":-1e308,"manufacturer":1e308,"year":1e308,"players":-1e308,)"
                 R"("updatedAt":1e308,"tableFiles":[{"id":9.3e18,"version":1.5e300,"createdAt":-1e308}]}])")
        && write("vps-good.json",
                 R"([{"id":"g1","name":"Firepower","manufacturer":"Williams","year":1980,)"
                 R"("tableFiles":[{"id":"t1","authors":["JP"],"version":"1.0"}]}])")
        && write("vps-sparse-1g.json", "[");
    if (ok) {
        QFile sparse(folder + QStringLiteral("/vps-sparse-1g.json"));
        if (!sparse.open(QIODevice::ReadWrite) || !sparse.resize(1024LL * 1024 * 1024))
            return 1;
    }
    return ok ? 0 : 1;
}
