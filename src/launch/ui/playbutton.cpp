#include "launch/ui/playbutton.h"

#include "core/appcontext.h"
#include "launch/ui/soundplayer.h"
#include "ui/smallicons.h"

#include <QMouseEvent>
#include <QPainter>

namespace ludora {

namespace {

// The two small pictures beside the caption: a ball and the simulator's mark.
QIcon playIcon()
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap both(QSize(36, 16) * ratio);
        both.setDevicePixelRatio(ratio);
        both.fill(Qt::transparent);
        QPainter p(&both);
        p.drawPixmap(0, 0, SmallIcons::pixmap(QStringLiteral("pinball"), 16, ratio));
        p.drawPixmap(20, 0, SmallIcons::pixmap(QStringLiteral("vp"), 16, ratio));
        p.end();
        icon.addPixmap(both);
    }
    return icon;
}

} // namespace

PlayButton::PlayButton(AppContext& ctx, QWidget* parent) : QPushButton(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("cmdPlay"));
    setText(QStringLiteral("Play  Start"));
    setToolTip(QStringLiteral("Play the selected table"));
    setIcon(playIcon());
    setIconSize(QSize(36, 16));
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // A dark face, like a backbox, so the yellow, red and green captions stand out.
    // Only the active and inactive looks: disabled (while a record is edited) stays grey.
    QPalette pal = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Button, QColor(28, 32, 44));
        pal.setColor(g, QPalette::ButtonText, QColor(235, 235, 235));
    }
    setPalette(pal);
    setMinimumHeight(34);
}

QColor PlayButton::captionColour() const
{
    return palette().color(QPalette::Active, QPalette::ButtonText);
}

void PlayButton::setSoundPlayer(SoundPlayer* player)
{
    m_sounds = player;
}

void PlayButton::setCaptionColour(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::ButtonText, colour);
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
    setPalette(pal);
}

void PlayButton::hoverStep()
{
    m_position = m_position >= 3 ? 1 : m_position + 1;
    const Rgb& c = m_ctx.playColours[size_t(m_position)];
    setCaptionColour(QColor(c.red, c.green, c.blue));
}

void PlayButton::enterEvent(QEnterEvent* event)
{
    hoverStep();
    QPushButton::enterEvent(event);
}

void PlayButton::mousePressEvent(QMouseEvent* event)
{
    if (m_ctx.soundOn) {
        const QString sound = m_ctx.resource(QStringLiteral("slingshot.wav"));
        if (!sound.isEmpty())
            (m_sounds ? *m_sounds : defaultSoundPlayer()).playToEnd(sound);
    }
    setCaptionColour(QColor(255, 0, 0));
    QPushButton::mousePressEvent(event);
}

void PlayButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Yellow before the click runs the launch, which may take a while.
    setCaptionColour(QColor(255, 255, 0));
    QPushButton::mouseReleaseEvent(event);
}

} // namespace ludora
