#include "ui/elidinglabel.h"

#include <QPainter>
#include <QStyle>

namespace ludora {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidingLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

void ElidingLabel::setKeptPrefix(const QString& prefix)
{
    m_prefix = prefix;
    update();
}

void ElidingLabel::setText(const QString& text)
{
    QLabel::setText(text);
    setToolTip(text.trimmed());
}

QString ElidingLabel::shownText() const
{
    const QFontMetrics fm = fontMetrics();
    const int room = contentsRect().width() - 2 * margin() - indent();
    const QString full = text();
    if (fm.horizontalAdvance(full) <= room)
        return full;
    if (!m_prefix.isEmpty() && full.startsWith(m_prefix)) {
        const int rest = room - fm.horizontalAdvance(m_prefix);
        if (rest > fm.horizontalAdvance(QStringLiteral("…")))
            return m_prefix + fm.elidedText(full.mid(m_prefix.size()).trimmed(), m_mode, rest);
    }
    return fm.elidedText(full, m_mode, room);
}

QSize ElidingLabel::minimumSizeHint() const
{
    // Room for an ellipsis and a few letters; the rest of the text may be cut.
    const QSize full = QLabel::minimumSizeHint();
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("M…M")) + 2 * frameWidth() + 2 * margin();
    return {std::min(full.width(), least), full.height()};
}

void ElidingLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event); // the panel's frame
    QPainter p(this);
    const QRect area = contentsRect().adjusted(margin() + indent(), margin(), -margin(), -margin());
    style()->drawItemText(&p, area, int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}

} // namespace ludora
