#pragma once

// What the fuzz targets share: a Qt application object (the SQL driver and the
// image readers are plugins), and a stop that works the same under libFuzzer
// and in the corpus replay.

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace ludora::fuzz {

inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "ludora-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A rule that must hold for every input failed: stop with the reason, so the
// fuzzer keeps the input and the replay test fails.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz rule broken: %s\n", what);
    std::abort();
}

inline void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

} // namespace ludora::fuzz
