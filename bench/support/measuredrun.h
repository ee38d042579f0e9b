#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ludora::bench {

// One run of a whole program, as a user starts it: wall time, peak memory and
// its exit status (128 + the signal when it was killed).
struct MeasuredRun {
    double seconds = 0;
    double peakMb = 0;
    int status = -1;
};

// Runs the program with the arguments, its input and output on /dev/null.
inline MeasuredRun runMeasured(const char* program, const QStringList& args)
{
    std::vector<QByteArray> storage;
    storage.push_back(QByteArray(program));
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    std::fflush(stdout); // the child would write out what is buffered
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)
            || !freopen("/dev/null", "r", stdin))
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    MeasuredRun r;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        r.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return r;
}

} // namespace ludora::bench
