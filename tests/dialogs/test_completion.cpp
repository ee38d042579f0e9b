#include "browser/filterkinds.h"
#include "dialogs/helplisting.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace ludora;
using namespace ludora::test;

namespace {

const QString CompletionScript = QStringLiteral(LUDORA_TEST_SOURCE_DIR "/../resources/completion/ludora");
const QString BashCompletion = QStringLiteral("/usr/share/bash-completion/bash_completion");

// Asks bash, with bash-completion and Ludora's completion loaded, what <Tab> offers
// at the end of each line: the words of COMPREPLY, without the shell quoting.
// One bash for all the lines; each answer ends with a line "--end--".
QList<QStringList> complete(const QStringList& lines, QString* error)
{
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty() || !QFileInfo::exists(BashCompletion)) {
        *error = QStringLiteral("bash or bash-completion is missing: run scripts/install-deps");
        return {};
    }
    const QString script = QStringLiteral(R"(
source "$1" || exit 3
source "$2" || exit 4
while IFS= read -r COMP_LINE; do
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _ludora ludora "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    for word in "${COMPREPLY[@]}"; do
        eval "printf '%s\n' $word"   # undo the quoting as the shell would
    done
    echo --end--
done
)");
    QProcess p;
    p.start(bash,
            {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), script,
             QStringLiteral("bash"), BashCompletion, CompletionScript});
    p.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QStringLiteral("bash failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QList<QStringList> answers{{}};
    for (const QString& word : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (word == QLatin1String("--end--"))
            answers.append(QStringList());
        else if (!word.isEmpty())
            answers.last() << word;
    }
    answers.removeLast();
    if (answers.size() != lines.size())
        *error = QStringLiteral("%1 answers for %2 lines").arg(answers.size()).arg(lines.size());
    return answers;
}

QStringList completeOne(const QString& line)
{
    QString error;
    const QList<QStringList> answers = complete({line}, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return answers.value(0, {QStringLiteral("<%1>").arg(error)});
}

QStringList sorted(QStringList words)
{
    words.sort();
    return words;
}

} // namespace

// The bash completion offers what the program takes: the commands and options of
// `ludora --help`, and the filter kinds, operators and order fields of the window.
class TestCompletion : public QObject {
    Q_OBJECT
private:
    HelpListing m_help;

private Q_SLOTS:
    void initTestCase()
    {
        m_help = readHelpListing();
        QVERIFY2(m_help.error.isEmpty(), qPrintable(m_help.error));
    }

    void offersEveryCommand()
    {
        const QStringList offered = completeOne(QStringLiteral("ludora "));
        for (const HelpCommand& c : m_help.commands)
            QVERIFY2(offered.contains(c.name), qPrintable(c.name + QStringLiteral(" not in ") + offered.join(u' ')));
        // Also after the global options, and their values.
        QCOMPARE(completeOne(QStringLiteral("ludora --yes --data-dir /tmp ")), offered);
    }

    void offersTheGlobalOptions()
    {
        const QStringList offered = completeOne(QStringLiteral("ludora -"));
        for (const QString& option : m_help.globalOptions)
            QVERIFY2(offered.contains(option), qPrintable(option));
    }

    // After a command, "-" offers the options of its usage line.
    void offersEachCommandsOptions_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("options");
        for (const HelpCommand& c : m_help.commands)
            QTest::newRow(qPrintable(c.name)) << c.name << c.options;
    }
    void offersEachCommandsOptions()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, options);
        const QStringList offered = completeOne(QStringLiteral("ludora ") + command + QStringLiteral(" -"));
        for (const QString& option : options)
            QVERIFY2(offered.contains(option), qPrintable(option + QStringLiteral(" not in ") + offered.join(u' ')));
        QVERIFY(offered.contains(QStringLiteral("--data-dir")));
    }

    void listsOptionsExactly()
    {
        const HelpCommand* list = nullptr;
        for (const HelpCommand& c : m_help.commands)
            if (c.name == QLatin1String("list"))
                list = &c;
        QVERIFY(list);
        QCOMPARE(list->options,
                 (QStringList{QStringLiteral("--filter"), QStringLiteral("--op"), QStringLiteral("--value"),
                              QStringLiteral("--order"), QStringLiteral("--desc"), QStringLiteral("--json")}));
        QCOMPARE(sorted(completeOne(QStringLiteral("ludora list --"))),
                 sorted(list->options + QStringList{QStringLiteral("--data-dir"), QStringLiteral("--yes")}));
    }

    // The values of list's options are the window's own, offered whole even when
    // they hold a blank or a character the shell treats specially.
    void offersTheWindowsValues()
    {
        QStringList keys;
        for (const FilterKind& k : filterKinds())
            keys << k.key;
        QStringList operators = operatorList();
        operators.removeAll(QString());
        QString error;
        const QList<QStringList> answers =
            complete({QStringLiteral("ludora list --filter "), QStringLiteral("ludora list --op "),
                      QStringLiteral("ludora list --json --order "), QStringLiteral("ludora list --filter=")},
                     &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(answers[0], keys);
        QCOMPARE(answers[1], operators);
        QCOMPARE(answers[2], orderFields());
        QCOMPARE(answers[3], keys);
    }

    void completesWhatWasBegun_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("command") << QStringLiteral("ludora re")
                                 << QStringList{QStringLiteral("refresh-dates"), QStringLiteral("reset-plays"),
                                                QStringLiteral("reset-paths")};
        QTest::newRow("after --data-dir")
            << QStringLiteral("ludora --data-dir /nowhere li") << QStringList{QStringLiteral("list")};
        QTest::newRow("option") << QStringLiteral("ludora list --d")
                                << QStringList{QStringLiteral("--desc"), QStringLiteral("--data-dir")};
        QTest::newRow("filter with a blank")
            << QStringLiteral("ludora list --filter VP") << QStringList{QStringLiteral("VP Only")};
        QTest::newRow("filter begun quoted")
            << QStringLiteral("ludora list --filter 'VP") << QStringList{QStringLiteral("VP Only")};
        QTest::newRow("filter value given") << "ludora list --filter Company --value " << QStringList{};
        QTest::newRow("order field") << QStringLiteral("ludora list --order Date")
                                     << QStringList{QStringLiteral("Date Added")};
        // Begun quoted: a bare < is the shell's redirection.
        QTest::newRow("operator") << QStringLiteral("ludora list --op '<")
                                  << QStringList{QStringLiteral("<"), QStringLiteral("<>")};
        QTest::newRow("path type") << QStringLiteral("ludora reset-paths ")
                                   << QStringList{QStringLiteral("Table"), QStringLiteral("Picture"),
                                                  QStringLiteral("Flyer"), QStringLiteral("Rules")};
        QTest::newRow("path type begun") << QStringLiteral("ludora reset-paths P")
                                         << QStringList{QStringLiteral("Picture")};
        QTest::newRow("scale") << QStringLiteral("ludora jpeg-info shot.jpg --scale ")
                               << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                                              QStringLiteral("8")};
    }
    void completesWhatWasBegun()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, offered);
        QCOMPARE(completeOne(line), offered);
    }
};

LUDORA_TEST_MAIN(TestCompletion)
#include "test_completion.moc"
