#include "launch/simulatorcommand.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace ludora {

QString wineTablePath(const QString& tablePath)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (tablePath.isEmpty() || drive.match(tablePath).hasMatch())
        return tablePath;
    QString path = tablePath;
    if (!path.startsWith(QLatin1Char('/')))
        path = QFileInfo(path).absoluteFilePath();
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("Z:") + path;
}

SimulatorCommand simulatorCommand(const QString& simulatorPath, const QString& tablePath, const QString& argTemplate)
{
    SimulatorCommand c;
    c.program = simulatorPath;
    if (!argTemplate.trimmed().isEmpty()) {
        // Split first, substitute after: a table path with blanks stays one argument.
        const QStringList parts = QProcess::splitCommand(argTemplate);
        // One pass, so a path that itself holds "%TABLE%" is not substituted again.
        static const QRegularExpression marker(QStringLiteral("%(WIN)?TABLE%"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QString winPath = wineTablePath(tablePath);
        for (const QString& part : parts) {
            QString out;
            qsizetype from = 0;
            for (auto it = marker.globalMatch(part); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                out += part.mid(from, m.capturedStart() - from);
                out += m.capturedLength(1) > 0 ? winPath : tablePath;
                from = m.capturedEnd();
            }
            out += part.mid(from);
            c.arguments << out;
        }
    } else if (simulatorPath.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        c.arguments << QStringLiteral("/Play") << QStringLiteral("-") + tablePath;
    } else {
        c.arguments << QStringLiteral("-play") << tablePath;
    }
    return c;
}

} // namespace ludora
