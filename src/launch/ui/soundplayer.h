#pragma once

#include <QHash>
#include <QString>

class QSoundEffect;

namespace ludora {

// Plays the launcher's short sounds.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the file to its end before returning, and never waits longer than the
    // sound lasts (plus a moment to load it): a file that is missing or unreadable,
    // or a machine without sound, holds nobody up.
    virtual void playToEnd(const QString& path) = 0;
};

// Through Qt Multimedia. User input waits while a sound plays, as it would while a
// button's own click sound played; painting and timers go on.
class EffectSoundPlayer : public SoundPlayer {
public:
    EffectSoundPlayer();
    ~EffectSoundPlayer() override;
    void playToEnd(const QString& path) override;

private:
    QHash<QString, QSoundEffect*> m_effects; // loaded once, kept for the next play
};

// How long a WAV file plays, from its header; 0 when it is not a WAV file we can read.
int wavDurationMs(const QString& path);

// The program's one player.
SoundPlayer& defaultSoundPlayer();

} // namespace ludora
