#include "launch/ui/soundplayer.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

namespace ludora {

namespace {

// Time allowed for Qt Multimedia to open the file and the device before the sound starts.
constexpr int kLoadAllowanceMs = 300;

} // namespace

int wavDurationMs(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return 0;
    quint32 byteRate = 0;
    // Walk the chunks: "fmt " gives the byte rate, "data" the length.
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            return 0;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = f.read(std::min<quint32>(size, 64));
            if (fmt.size() < 16)
                return 0;
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            f.seek(f.pos() + (size - quint32(fmt.size())) + (size & 1));
        } else if (chunk.startsWith("data")) {
            if (byteRate == 0)
                return 0;
            return int(qint64(size) * 1000 / byteRate);
        } else {
            f.seek(f.pos() + size + (size & 1));
        }
    }
    return 0;
}

EffectSoundPlayer::EffectSoundPlayer() = default;

EffectSoundPlayer::~EffectSoundPlayer()
{
    qDeleteAll(m_effects);
}

void EffectSoundPlayer::playToEnd(const QString& path)
{
    const int duration = wavDurationMs(path);
    if (path.isEmpty() || duration <= 0 || !QFileInfo(path).isFile())
        return; // nothing to play, and no default sound in its place

    QSoundEffect* effect = m_effects.value(path);
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        m_effects.insert(path, effect);
    }
    if (effect->status() == QSoundEffect::Error)
        return;

    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool started = false;
    auto tryPlay = [&] {
        if (effect->status() == QSoundEffect::Ready && !started) {
            started = true;
            effect->play();
        } else if (effect->status() == QSoundEffect::Error) {
            loop.quit();
        }
    };
    QObject::connect(effect, &QSoundEffect::statusChanged, &loop, tryPlay);
    QObject::connect(effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (started && !effect->isPlaying())
            loop.quit();
    });
    tryPlay();
    bound.start(duration + kLoadAllowanceMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    effect->disconnect(&loop);
}

SoundPlayer& defaultSoundPlayer()
{
    // Never destroyed: its sound effects must not outlive the application object
    // in a static destructor.
    static auto* player = new EffectSoundPlayer;
    return *player;
}

} // namespace ludora
