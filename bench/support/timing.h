#pragma once

// Timing for the benchmarks: the median of several runs with its spread, and
// whole programs timed as processes (start to exit, output thrown away).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ludora::bench {

struct Timing {
    double median = 0; // seconds
    double min = 0;
    double max = 0;
    int runs = 0;
};

inline Timing summarise(std::vector<double> seconds)
{
    Timing t;
    if (seconds.empty())
        return t;
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    t.median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    t.min = seconds.front();
    t.max = seconds.back();
    t.runs = int(n);
    return t;
}

template <typename F> Timing measure(int runs, F&& work)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return summarise(std::move(seconds));
}

// Runs argv to its end with standard output and error on /dev/null; the exit
// status, or -1 when it could not start or did not exit normally.
inline int runProcess(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// "0.123 s (0.120-0.131, 5 runs)"
inline std::string describe(const Timing& t)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.4f s (%.4f-%.4f, %d runs)", t.median, t.min, t.max, t.runs);
    return text;
}

// One line bench/run reads: the row's key, the measured median, the baseline's
// median, and their spreads.
inline void printResult(const char* key, const Timing& measured, const Timing& baseline)
{
    std::printf("RESULT %s %.6f %.6f %.6f %.6f %.6f %.6f %d\n", key, measured.median, measured.min, measured.max,
                baseline.median, baseline.min, baseline.max, measured.runs);
    std::fflush(stdout);
}

} // namespace ludora::bench
