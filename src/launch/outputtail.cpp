#include "launch/outputtail.h"

namespace ludora {

void OutputTail::append(int channel, QByteArrayView bytes)
{
    QByteArray& partial = m_partial[channel == 2 ? 1 : 0];
    for (const char c : bytes) {
        if (c == '\n') {
            addLine(partial);
            partial.clear();
        } else if (partial.size() < kMaxLineBytes) {
            partial.append(c);
        }
        // Bytes beyond the limit of a line are dropped until its end.
    }
}

void OutputTail::finish()
{
    for (QByteArray& partial : m_partial) {
        if (!partial.isEmpty())
            addLine(partial);
        partial.clear();
    }
}

void OutputTail::addLine(const QByteArray& line)
{
    QString text = QString::fromUtf8(line);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    m_lines.append(text);
    if (m_lines.size() > kMaxLines)
        m_lines.removeFirst();
}

} // namespace ludora
