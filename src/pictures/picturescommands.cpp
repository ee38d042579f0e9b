#include "pictures/picturescommands.h"

#include "core/cli.h"
#include "pictures/cdibsection.h"
#include "pictures/ijl.h"

namespace ludora {

namespace {

// jpeg-info FILE [--scale N]: decodes the file at 1/N and prints the size it
// comes out at, as the capture window shows it ("512X384").
int runJpegInfo(CliContext& c)
{
    QString scaleText = QStringLiteral("1");
    if (!c.takeOption(QStringLiteral("--scale"), &scaleText))
        return CliUsage;
    bool ok = false;
    const int scale = scaleText.toInt(&ok);
    if (!ok || (scale != 1 && scale != 2 && scale != 4 && scale != 8)) {
        c.err << "ludora: --scale must be 1, 2, 4 or 8" << Qt::endl;
        return CliUsage;
    }
    if (c.args.size() != 1 || c.args.first().startsWith(QLatin1String("--"))) {
        c.err << "Usage: ludora jpeg-info FILE [--scale N]" << Qt::endl;
        return CliUsage;
    }
    const QString path = c.args.first();
    cDIBSection dib;
    const bool read = IJL::ReadJPEGFile(dib, path, scale, [&c](const PictureMessage& m) {
        QString text = m.text;
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        c.err << "ludora: " << text << Qt::endl;
    });
    if (!read)
        return CliFailed;
    c.out << dib.dib_width() << 'X' << dib.dib_height() << Qt::endl;
    return CliOk;
}

} // namespace

void registerPicturesCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("jpeg-info"), QStringLiteral("jpeg-info FILE [--scale N]"),
                  QStringLiteral("print the size a JPEG decodes to at 1/N (1, 2, 4, 8)"), false, runJpegInfo});
}

} // namespace ludora
