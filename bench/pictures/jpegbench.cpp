// bench_pictures [REPEATS]
// Decodes a 1920 x 1080 JPEG at 1/1, 1/2, 1/4 and 1/8 with IJL::ReadJPEGFile
// beside `djpeg -scale 1/N -outfile /dev/null` (its plainest output, PPM) on the
// same file, and encodes a 1024 x 768 picture at quality 75 beside
// `cjpeg -quality 75`, all in this run, each pair in turn. The tools run as
// processes, so their start-up (`djpeg -version`, timed in the same turns) is
// measured too and the second ratio leaves it out. Each call decodes into a new
// picture, as the capture window and `ludora jpeg-info` do. Medians of REPEATS
// (default 21) with their spread (fastest-slowest). Data is generated under /tmp.

#include "pictures/cdibsection.h"
#include "pictures/ijl.h"
#include "../support/timing.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace ludora;

namespace {

// Runs a tool to completion with no shell; milliseconds, or -1 on failure.
double runTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Milliseconds of one run of the tool; the benchmark ends when it fails.
double toolOnce(const std::vector<std::string>& args)
{
    const double ms = runTool(args);
    if (ms < 0) {
        std::fprintf(stderr, "failed: %s\n", args[0].c_str());
        std::exit(1);
    }
    return ms;
}

// Milliseconds of one call of the program's own code.
template <typename F> double callOnce(F&& f)
{
    QElapsedTimer t;
    t.start();
    if (!f()) {
        std::fprintf(stderr, "the program's own call failed\n");
        std::exit(1);
    }
    return double(t.nsecsElapsed()) / 1e6;
}

using bench::Timing;

// "12.34 (11.90-13.02)" in milliseconds.
std::string ms(const Timing& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", t.median, t.min, t.max);
    return text;
}

// A photograph-like picture: gradients, shapes and fine noise, so the codec has real work.
QImage makePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(20, 40, 120));
    g.setColorAt(0.5, QColor(200, 120, 60));
    g.setColorAt(1, QColor(40, 160, 80));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator rng(1234);
    for (int i = 0; i < 300; ++i) {
        p.setBrush(QColor::fromRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256), 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(rng.bounded(width), rng.bounded(height)), rng.bounded(8, 120), rng.bounded(8, 120));
    }
    p.end();
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x)
            row[x] = uchar(qBound(0, int(row[x]) + int(rng.bounded(17)) - 8, 255));
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1])) : 21;
    if (QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("cjpeg")).isEmpty()) {
        std::fprintf(stderr, "djpeg and cjpeg are needed (package libjpeg-turbo-progs)\n");
        return 1;
    }
    QTemporaryDir dir(QStringLiteral("/tmp/ludora-bench-pictures-XXXXXX"));
    const std::string d = dir.path().toStdString();

    // Decoding: one 1920 x 1080 JPEG made by cjpeg, so both sides read the same file.
    const std::string ppm = d + "/hd.ppm";
    const std::string hd = d + "/hd.jpg";
    makePicture(1920, 1080).save(QString::fromStdString(ppm), "PPM");
    if (runTool({"cjpeg", "-quality", "75", "-outfile", hd, ppm}) < 0)
        return 1;
    std::printf("decode 1920x1080 JPEG (%lld bytes), medians of %d runs (fastest-slowest), milliseconds\n",
                static_cast<long long>(QFile(QString::fromStdString(hd)).size()), repeats);
    std::vector<double> startupRuns;
    bool withinGoal = true;
    for (int scale : {1, 2, 4, 8}) {
        const QString path = QString::fromStdString(hd);
        const std::vector<std::string> djpeg{"djpeg",    "-scale",    "1/" + std::to_string(scale),
                                             "-outfile", "/dev/null", hd};
        std::vector<double> oursRuns, toolRuns, startups;
        QString size;
        for (int i = 0; i < repeats; ++i) {
            cDIBSection dib; // a new picture each time, as a command gets
            oursRuns.push_back(callOnce([&] { return IJL::ReadJPEGFile(dib, path, scale); }));
            size = QStringLiteral("%1x%2").arg(dib.dib_width()).arg(dib.dib_height());
            toolRuns.push_back(toolOnce(djpeg));
            startups.push_back(toolOnce({"djpeg", "-version"}));
        }
        const Timing ours = bench::summarise(oursRuns);
        const Timing tool = bench::summarise(toolRuns);
        const Timing startup = bench::summarise(startups);
        const double net = std::max(0.01, tool.median - startup.median);
        startupRuns.insert(startupRuns.end(), startups.begin(), startups.end());
        std::printf("  1/%d %-9s ludora %s  djpeg %s  djpeg -version %s\n", scale, qPrintable(size), ms(ours).c_str(),
                    ms(tool).c_str(), ms(startup).c_str());
        std::printf("           ratio %.2f, without djpeg's start-up %.2f\n", ours.median / tool.median,
                    ours.median / net);
        withinGoal = withinGoal && ours.median / net <= 1.2;
    }
    std::printf("  djpeg start-up alone (djpeg -version): %s\n", ms(bench::summarise(startupRuns)).c_str());

    // Encoding: a 1024 x 768 picture, the capture window's usual paste.
    const std::string bmp = d + "/xga.bmp";
    const QImage xga = makePicture(1024, 768);
    xga.save(QString::fromStdString(bmp), "BMP");
    cDIBSection picture;
    picture.fromQImage(xga);
    const QString out = QString::fromStdString(d + "/out.jpg");
    QByteArray encoded;
    std::vector<double> encodeRuns, writeRuns, toolRuns, startups;
    for (int i = 0; i < repeats; ++i) {
        encodeRuns.push_back(callOnce([&] { return IJL::EncodeJPEG(picture, &encoded); }));
        writeRuns.push_back(callOnce([&] { return IJL::WriteJPEGFile(picture, out); }));
        toolRuns.push_back(toolOnce({"cjpeg", "-quality", "75", "-outfile", d + "/tool.jpg", bmp}));
        startups.push_back(toolOnce({"djpeg", "-version"}));
    }
    const Timing write = bench::summarise(writeRuns);
    const Timing tool = bench::summarise(toolRuns);
    const double net = std::max(0.01, tool.median - bench::summarise(startups).median);
    std::printf("\nencode 1024x768 at quality 75, medians of %d runs (fastest-slowest), milliseconds\n", repeats);
    std::printf("  ludora EncodeJPEG (memory)         %s  (%lld bytes)\n", ms(bench::summarise(encodeRuns)).c_str(),
                static_cast<long long>(encoded.size()));
    std::printf("  ludora WriteJPEGFile (temp+rename) %s\n", ms(write).c_str());
    std::printf("  cjpeg -quality 75 (reads the BMP)  %s  (%lld bytes)\n", ms(tool).c_str(),
                static_cast<long long>(QFile(QString::fromStdString(d + "/tool.jpg")).size()));
    std::printf("  ratio %.2f, without the tool's start-up %.2f\n", write.median / tool.median, write.median / net);
    withinGoal = withinGoal && write.median / net <= 1.2;
    std::printf("\ngoal (within 1.2 times the tools, start-up left out): %s\n", withinGoal ? "met" : "NOT met");
    return 0;
}
