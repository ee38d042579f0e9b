#pragma once

#include <QByteArray>
#include <QString>

namespace ludora::test {

// Hostile files, small enough to generate in a test, large enough to show the
// fault: the tests, the fuzz seeds and bench/reliability/genhostile share them.

// Table files with a sound TableInfo (TableName "Good Table") beside a hostile
// part elsewhere in the directory, or with the hostile part inside TableInfo.
enum class HostileTable {
    DeepStorageChain, // 35,000 storages, each inside the one before
    DeepSiblingChain, // 35,000 streams linked as right siblings of each other
    WideDirectory, // 30,000 sibling streams in one storage
    WideTableInfo, // 30,000 sibling streams in TableInfo itself
    DeepChainInTableInfo, // 35,000 nested storages inside TableInfo
    SharedChain, // 1,000 custom streams of TableInfo on one 1 MB chain
    SiblingCycle, // TableInfo's tree links back to itself
};
QByteArray hostileTable(HostileTable kind, int scale = 1); // scale divides the counts (for seeds)
QString hostileTableName(HostileTable kind);

// A progressive JPEG whose frame header claims width x height (the data is
// that of a 16 x 16 picture): 304-byte files like it took libjpeg seconds and
// gigabytes.
QByteArray jpegClaimingSize(int width, int height);
// A progressive JPEG of a 2048 x 2048 grey picture with one of its scans
// repeated until the file has scans scans.
QByteArray jpegScanBomb(int scans);

} // namespace ludora::test
