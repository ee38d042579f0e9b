#pragma once

#include "support/testenv.h"

#include <QProcess>
#include <QStringList>

namespace ludora::test {

struct LudoraRun {
    int exitCode = -1; // -1 when it did not finish or crashed
    bool finished = false;
    QString out;
    QString err;
};

// Runs a program to its end with the given environment, in workingDirectory
// when one is given. Standard input is empty and not a terminal.
inline LudoraRun runProgram(const QString& program, const QStringList& args,
                            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                            int timeoutMs = 60000, const QString& workingDirectory = QString())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.setProgram(program);
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    LudoraRun r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        r.err = p.errorString();
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs the real program, so nothing is confirmed without --yes. The environment
// is the test's own (TestEnvironment points XDG_CONFIG_HOME and XDG_DATA_HOME
// into its folder) plus `extra`, less the variables named in `remove`.
inline LudoraRun runLudora(const QStringList& args, const QProcessEnvironment& extra = {}, int timeoutMs = 60000,
                           const QStringList& remove = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : remove)
        environment.remove(key);
    for (const QString& key : extra.keys())
        environment.insert(key, extra.value(key));
    return runProgram(QStringLiteral(LUDORA_EXECUTABLE), args, environment, timeoutMs);
}

// The same on a data folder.
inline LudoraRun runLudora(const QString& dataDir, const QStringList& args, int timeoutMs = 60000)
{
    return runLudora(QStringList{QStringLiteral("--data-dir"), dataDir} + args, {}, timeoutMs);
}

inline LudoraRun runLudora(const TestEnvironment& env, const QStringList& args)
{
    return runLudora(env.root(), args);
}

} // namespace ludora::test
