#pragma once

#include <QByteArray>
#include <QStringList>

namespace ludora {

// The last lines a simulator printed, kept in memory while it runs. Its output is
// outside input: lines are cut at kMaxLineBytes, only the last kMaxLines are kept,
// and a line that never ends is cut as well, so memory stays bounded whatever it prints.
class OutputTail {
public:
    static constexpr int kMaxLines = 200;
    static constexpr int kMaxLineBytes = 1000;

    // Bytes as they come from one of its channels (each channel has its own unfinished line).
    void append(int channel, QByteArrayView bytes);
    // The unfinished lines count as lines once the simulator has ended.
    void finish();
    const QStringList& lines() const { return m_lines; }

private:
    void addLine(const QByteArray& line);

    QStringList m_lines;
    QByteArray m_partial[2];
};

} // namespace ludora
