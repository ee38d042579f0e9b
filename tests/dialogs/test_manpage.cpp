#include "browser/filterkinds.h"
#include "dialogs/helplisting.h"
#include "support/testmain.h"

#include <QProcess>
#include <QStandardPaths>

using namespace ludora;
using namespace ludora::test;

namespace {

// The page as built (the version filled in), the way man shows it, in plain ASCII.
const QString BuiltPage = QStringLiteral(LUDORA_BINARY_DIR "/ludora.1");

struct Rendered {
    QString text;
    QString warnings;
    bool ok = false;
};

Rendered render(const QString& page, const QStringList& format, int lineLength = 250)
{
    Rendered r;
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (groff.isEmpty()) {
        r.warnings = QStringLiteral("groff is missing: run scripts/install-deps");
        return r;
    }
    QProcess p;
    // -ww: every warning. Wide lines by default, so a usage line is never broken.
    p.start(groff,
            QStringList{QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-rLL=%1n").arg(lineLength)}
                + format + QStringList{page});
    if (!p.waitForFinished(60000))
        return r;
    r.text = QString::fromUtf8(p.readAllStandardOutput());
    r.warnings = QString::fromUtf8(p.readAllStandardError());
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// The lines of the page from the heading `heading` up to the next heading.
QStringList section(const QStringList& lines, const QString& heading)
{
    QStringList out;
    bool inside = false;
    for (const QString& line : lines) {
        // Headings: "NAME" at the margin, "   list [--filter ...]" indented by three.
        const bool isHeading = (!line.isEmpty() && !line.startsWith(QLatin1Char(' ')))
            || (line.startsWith(QLatin1String("   ")) && !line.startsWith(QLatin1String("    ")));
        if (isHeading) {
            if (inside)
                break;
            inside = line.trimmed() == heading;
            continue;
        }
        if (inside)
            out << line;
    }
    return out;
}

// An entry of an option list: a line that starts with the option ("--json Print ...",
// "--yes, -y", "--data-dir DIR, --data-dir=DIR").
bool hasEntry(const QStringList& lines, const QString& option)
{
    const QRegularExpression entry(QStringLiteral("^\\s+(\\S+, )*") + QRegularExpression::escape(option)
                                   + QStringLiteral("([ ,=]|$)"));
    for (const QString& line : lines)
        if (entry.match(line).hasMatch())
            return true;
    return false;
}

QStringList quoted(const QStringList& words)
{
    QStringList out;
    for (const QString& w : words)
        out << (w.contains(QLatin1Char(' ')) ? QLatin1Char('"') + w + QLatin1Char('"') : w);
    return out;
}

} // namespace

// The manual page documents everything `ludora --help` lists, the way the help
// lists it, and man shows it without a warning.
class TestManPage : public QObject {
    Q_OBJECT
private:
    HelpListing m_help;
    QStringList m_lines; // the page as man shows it

private Q_SLOTS:
    void initTestCase()
    {
        m_help = readHelpListing();
        QVERIFY2(m_help.error.isEmpty(), qPrintable(m_help.error));
        const Rendered page = render(BuiltPage, {QStringLiteral("-Tascii"), QStringLiteral("-P-cbou")});
        QVERIFY2(page.ok, qPrintable(page.warnings));
        m_lines = page.text.split(QLatin1Char('\n'));
        QVERIFY(m_lines.size() > 100);
    }

    // Each command has an entry headed by its usage line exactly as --help prints it,
    // and each option of that line is explained in the entry.
    void documentsEveryCommand_data()
    {
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QStringList>("options");
        for (const HelpCommand& c : m_help.commands)
            QTest::newRow(qPrintable(c.name)) << c.usage << c.options;
    }
    void documentsEveryCommand()
    {
        QFETCH(QString, usage);
        QFETCH(QStringList, options);
        const QStringList entry = section(m_lines, usage);
        QVERIFY2(!entry.isEmpty(), qPrintable(QStringLiteral("no entry headed \"%1\"").arg(usage)));
        for (const QString& option : options) {
            if (option == QLatin1String("--yes"))
                continue; // the global option, explained under OPTIONS
            QVERIFY2(hasEntry(entry, option), qPrintable(usage + QStringLiteral(": ") + option));
        }
    }

    void documentsEveryGlobalOption()
    {
        const QStringList options = section(m_lines, QStringLiteral("OPTIONS"));
        QVERIFY(!options.isEmpty());
        for (const QString& option : m_help.globalOptions)
            QVERIFY2(hasEntry(options, option), qPrintable(option));
    }

    // The commands' entries stand in the order of --help.
    void commandsInTheOrderOfTheHelp()
    {
        qsizetype previous = -1;
        for (const HelpCommand& c : m_help.commands) {
            const qsizetype at = m_lines.indexOf(QStringLiteral("   ") + c.usage);
            QVERIFY2(at > previous, qPrintable(c.usage));
            previous = at;
        }
    }

    // The filter kinds, operators and order fields the page lists are the program's.
    void listsTheFiltersAndOrderFields()
    {
        const QString text = section(m_lines, QStringLiteral("FILTERS AND ORDER")).join(QLatin1Char(' ')).simplified();
        QVERIFY(!text.isEmpty());
        QStringList keys;
        for (const FilterKind& k : filterKinds())
            keys << k.key;
        for (const QString& key : quoted(keys))
            QVERIFY2(text.contains(key), qPrintable(key));
        QStringList operators = operatorList();
        operators.removeAll(QString());
        QVERIFY2(text.contains(operators.join(QStringLiteral(", ")) + QLatin1Char('.')), qPrintable(text));
        QVERIFY2(text.contains(quoted(orderFields()).join(QStringLiteral(", ")) + QLatin1Char('.')), qPrintable(text));
    }

    void carriesTheProgramsVersion()
    {
        const LudoraRun version = runLudora({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out.trimmed(), QStringLiteral("ludora " LUDORA_VERSION));
        QVERIFY2(m_lines.filter(QStringLiteral("Ludora " LUDORA_VERSION)).size() == 1, "the footer names the version");
        QVERIFY(hasEntry(section(m_lines, QStringLiteral("OPTIONS")), QStringLiteral("--version")));
        QVERIFY(section(m_lines, QStringLiteral("OPTIONS")).join(QLatin1Char(' ')).contains(version.out.trimmed()));
    }

    // What lintian checks: man renders the page at 80 columns without a warning.
    void rendersWithoutWarnings()
    {
        const Rendered page = render(BuiltPage, {QStringLiteral("-Tutf8"), QStringLiteral("-z")}, 80);
        QVERIFY2(page.ok && page.warnings.isEmpty(), qPrintable(page.warnings));
    }
};

LUDORA_TEST_MAIN(TestManPage)
#include "test_manpage.moc"
