#pragma once

// The bytes of a table's GameStg/GameData stream, record by record, and table
// files that hold them, for the tests of the standalone area.

#include "support/tablefilewriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace ludora::test {

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

// A record: its size (tag and data), its tag, its data.
inline QByteArray gameRecord(const char* tag, const QByteArray& data)
{
    return le32(quint32(4 + data.size())) + QByteArray(tag, 4) + data;
}

// The script's record: size 4 (0 in old .vpt files), "CODE", length, bytes.
inline QByteArray codeRecord(const QByteArray& script, quint32 size = 4)
{
    return le32(size) + QByteArray("CODE", 4) + le32(quint32(script.size())) + script;
}

inline QByteArray endRecord()
{
    return le32(4) + QByteArray("ENDB", 4);
}

// Game data shaped like a table's: a few settings, the script, more settings, the end.
inline QByteArray gameDataWith(const QByteArray& script)
{
    return gameRecord("LEFT", le32(0)) + gameRecord("NAME", QByteArray("Table1", 6)) + codeRecord(script)
        + gameRecord("BIMG", QByteArray(40, 'x')) + endRecord();
}

// A table file with GameStg holding a few streams beside this game data.
inline TableFileWriter tableWith(const QByteArray& gameData)
{
    TableFileWriter w;
    w.stream(QStringLiteral("GameStg/Version"), QByteArray("\x58\x02\x00\x00", 4));
    w.stream(QStringLiteral("GameStg/GameData"), gameData);
    w.stream(QStringLiteral("GameStg/GameItem0"), QByteArray(250, '\x22'));
    w.stream(QStringLiteral("GameStg/CustomInfoTags"), QByteArray(8, '\0'));
    w.info(QStringLiteral("TableName"), QStringLiteral("Table"));
    return w;
}

inline bool writeTable(const QString& path, const QByteArray& gameData)
{
    return tableWith(gameData).write(path);
}

inline QByteArray sampleScript(const QString& name)
{
    QFile f(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/standalone/data/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace ludora::test
