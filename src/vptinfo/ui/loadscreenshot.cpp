#include "vptinfo/ui/loadscreenshot.h"

#include "ui/picturebox.h"
#include "vptinfo/storagetools.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QPointer>
#include <QtConcurrent>

namespace ludora {

namespace {

QMutex hookLock;
std::function<void(const QString&)>& hook()
{
    static std::function<void(const QString&)> h;
    return h;
}

// The number of the latest read asked for a control, kept on the control.
const char* const kRequestProperty = "ludoraScreenshotRequest";

} // namespace

void setTableFileReadHook(std::function<void(const QString&)> h)
{
    const QMutexLocker lock(&hookLock);
    hook() = std::move(h);
}

void runTableFileReadHook(const QString& fileName)
{
    std::function<void(const QString&)> h;
    {
        const QMutexLocker lock(&hookLock);
        h = hook();
    }
    if (h)
        h(fileName);
}

bool LoadScreenshot(const QString& fileName, PictureBox* picture)
{
    if (!picture)
        return false;
    const QImage image = ReadScreenshot(fileName);
    if (image.isNull())
        return false;
    picture->setPicture(image);
    return true;
}

bool LoadScreenshotLater(const QString& fileName, PictureBox* picture)
{
    if (!picture)
        return false;
    const int request = picture->property(kRequestProperty).toInt() + 1;
    picture->setProperty(kRequestProperty, request);
    // A copy of its own, so that any picture put in meanwhile, even the same
    // default picture again, tells this read that it came too late.
    const QImage shown = picture->picture().copy();
    picture->setPicture(shown);
    const qint64 key = picture->picture().cacheKey();

    auto* watcher = new QFutureWatcher<QImage>(picture);
    QObject::connect(watcher, &QFutureWatcherBase::finished, picture, [watcher, picture, request, key] {
        watcher->deleteLater();
        const QImage image = watcher->result();
        if (image.isNull() || picture->property(kRequestProperty).toInt() != request
            || picture->picture().cacheKey() != key)
            return;
        picture->setPicture(image);
    });
    watcher->setFuture(QtConcurrent::run([fileName] {
        runTableFileReadHook(fileName);
        return ReadScreenshot(fileName);
    }));
    return false;
}

} // namespace ludora
