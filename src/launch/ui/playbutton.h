#pragma once

#include <QColor>
#include <QPushButton>

namespace ludora {

struct AppContext;
class SoundPlayer;

// The main window's Play button cmdPlay, "Play  Start". Its caption cycles through
// the play colours (yellow, red, green) each time the pointer comes onto it, turns
// red with the slingshot sound while pressed and yellow when released. Its click
// is the tree's play command; the main window connects it.
class PlayButton : public QPushButton {
    Q_OBJECT
public:
    explicit PlayButton(AppContext& ctx, QWidget* parent = nullptr);

    QColor captionColour() const;
    // 0 before the pointer first came onto the button, then 1, 2, 3, 1, ...
    int colourPosition() const { return m_position; }

    void setSoundPlayer(SoundPlayer* player);

public Q_SLOTS:
    // The hover step: the next play colour.
    void hoverStep();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setCaptionColour(const QColor& colour);

    AppContext& m_ctx;
    SoundPlayer* m_sounds = nullptr;
    int m_position = 0;
};

} // namespace ludora
