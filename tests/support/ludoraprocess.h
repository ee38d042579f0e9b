#pragma once

#include "support/testenv.h"

#include <QProcess>
#include <QStringList>

namespace ludora::test {

struct LudoraRun {
    int exitCode = -1;   // -1 when it did not finish or crashed
    bool finished = false;
    QString out;
    QString err;
};

// Runs the real program. Standard input is empty and not a terminal, so nothing
// is confirmed without --yes. The environment is the test's own (TestEnvironment
// points XDG_CONFIG_HOME and XDG_DATA_HOME into its folder) plus `extra`.
inline LudoraRun runLudora(const QStringList& args, const QProcessEnvironment& extra = {}, int timeoutMs = 60000)
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : extra.keys())
        environment.insert(key, extra.value(key));
    p.setProcessEnvironment(environment);
    p.setProgram(QStringLiteral(LUDORA_EXECUTABLE));
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    LudoraRun r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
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
