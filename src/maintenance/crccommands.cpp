#include "maintenance/crccommands.h"

#include "core/cli.h"
#include "catalogue/filesystem.h"
#include "maintenance/clscrc.h"

#include <QFileInfo>

namespace ludora {

namespace {

int runCrc(CliContext& cli)
{
    if (cli.args.isEmpty()) {
        cli.err << "usage: ludora crc FILE..." << Qt::endl;
        return CliUsage;
    }
    int rc = CliOk;
    clsCRC crc;
    for (const QString& path : cli.args) {
        if (FileSystem::FolderExists(path)) {
            cli.err << "ludora: " << path << ": is a folder" << Qt::endl;
            rc = CliFailed;
            continue;
        }
        const CrcFileResult r = crc.CalculateFile(path);
        if (r.kind == CrcFileResult::Kind::NotFound) {
            const bool there = QFileInfo::exists(path); // a FIFO or a device: never read
            cli.err << "ludora: " << path << (there ? ": not a regular file" : ": file not found") << Qt::endl;
            rc = CliFailed;
            continue;
        }
        cli.out << CatalogueCrcText(r) << "  " << path << '\n';
    }
    return rc;
}

} // namespace

void registerCrcCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("crc"), QStringLiteral("crc FILE..."),
                  QStringLiteral("print each file's catalogue CRC text"), false, runCrc});
}

} // namespace ludora
