#include "helplisting.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace ludora::test;

namespace {

const QString ManualDir = QStringLiteral(LUDORA_TEST_SOURCE_DIR "/../docs/manual");

QString readPage(const QString& name)
{
    QFile f(QDir(ManualDir).filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString plainText(QString html)
{
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

} // namespace

// The manual's command table and its pages' links follow the program: every
// command of `ludora --help`, with its usage line as the help prints it, in its
// order; every page reaches every other from its top bar.
class TestManualCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandTableIsTheHelpsList()
    {
        const HelpListing help = readHelpListing();
        QVERIFY2(help.error.isEmpty(), qPrintable(help.error));
        const QString page = readPage(QStringLiteral("command-line.html"));
        QVERIFY(!page.isEmpty());
        const qsizetype start = page.indexOf(QLatin1String("<h2 id=\"commands\">"));
        const qsizetype end = page.indexOf(QLatin1String("</table>"), start);
        QVERIFY(start > 0 && end > start);
        QStringList documented;
        static const QRegularExpression row(QStringLiteral("<tr><td><code>(.*?)</code></td>"));
        for (auto m = row.globalMatch(page.mid(start, end - start)); m.hasNext();)
            documented << plainText(m.next().captured(1)).simplified();
        QStringList listed;
        for (const HelpCommand& c : help.commands)
            listed << c.usage.simplified();
        QCOMPARE(documented, listed);
    }

    void everyPageLinksEveryPage()
    {
        const QStringList pages = QDir(ManualDir).entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pages.size() >= 7);
        for (const QString& name : pages) {
            const QString page = readPage(name);
            const QString nav = page.section(QLatin1String("<nav>"), 1).section(QLatin1String("</nav>"), 0, 0);
            QVERIFY2(!nav.isEmpty(), qPrintable(name));
            for (const QString& other : pages)
                if (other != QLatin1String("index.html"))
                    QVERIFY2(nav.contains(QStringLiteral("href=\"%1\"").arg(other)),
                             qPrintable(name + QStringLiteral(" lacks a link to ") + other));
        }
    }
};

LUDORA_TEST_MAIN(TestManualCommands)
#include "test_manualcommands.moc"
