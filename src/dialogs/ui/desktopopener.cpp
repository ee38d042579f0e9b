#include "dialogs/ui/desktopopener.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace ludora {

namespace {
UrlOpener& currentOpener()
{
    static UrlOpener opener;
    return opener;
}
} // namespace

bool openWithDesktop(const QUrl& url)
{
    if (const UrlOpener& opener = currentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void setDesktopUrlOpener(UrlOpener opener)
{
    currentOpener() = std::move(opener);
}

void openFileWithDesktop(const QUrl& url, QObject* context, std::function<void(bool opened)> done)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (currentOpener() || program.isEmpty()) {
        const bool opened = openWithDesktop(url);
        if (done)
            done(opened);
        return;
    }
    // The process has no parent: the browser xdg-open waits for may outlive the
    // window that asked, and must not be killed with it.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    const QPointer<QObject> guard(context);
    auto answered = std::make_shared<bool>(false);
    const auto answer = [guard, done, answered](bool opened) {
        if (std::exchange(*answered, true) || !guard || !done)
            return;
        done(opened);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        answer(false);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    process->start();
}

} // namespace ludora
