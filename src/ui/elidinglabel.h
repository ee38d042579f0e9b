#pragma once

#include <QLabel>

namespace ludora {

// A one-line label that keeps its whole text (text() returns it) but, when it is
// given less room than the text needs, shows the text cut in the middle with an
// ellipsis; its tool-tip always holds the whole text. For status-bar panels
// that share the room left by their neighbours.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    void setElideMode(Qt::TextElideMode mode);
    // A caption at the start of the text that is never cut ("Current Table: ").
    void setKeptPrefix(const QString& prefix);
    // The text as it is drawn at the current width.
    QString shownText() const;

    void setText(const QString& text); // also the tool-tip

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode = Qt::ElideMiddle;
    QString m_prefix;
};

} // namespace ludora
