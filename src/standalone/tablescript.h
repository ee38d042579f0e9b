#pragma once

#include <QByteArray>
#include <QString>

namespace ludora {

// The script a table file holds, read from GameStg/GameData's CODE record and
// nothing else of the file.
struct TableScript {
    enum class State {
        Read, // bytes hold the script
        Empty, // the CODE record holds no bytes
        Protected, // the table is locked (SECB) and its script cannot be read
        Unreadable, // no table file, or its game data is damaged: error says why
        NoScript, // the game data is whole and has no CODE record
    };
    State state = State::Unreadable;
    QByteArray bytes;
    QString error;
};

// The most bytes GameStg/GameData may hold: the table's settings and its script
// (a few hundred kilobytes for the largest scripts).
constexpr qint64 kMaxGameDataBytes = 64LL * 1024 * 1024;

TableScript readTableScript(const QString& tablePath);

// The record walk over the bytes of GameStg/GameData: records of a 4-byte
// little-endian size (counting the 4-byte tag and the data), the tag and the
// data, ended by ENDB. CODE says 4 (0 in old .vpt files) and is followed by the
// script's 4-byte length and bytes. Never reads outside data.
TableScript parseGameData(const QByteArray& data);

// "read", "empty", "protected", "unreadable", "no-script".
QString tableScriptStateName(TableScript::State state);

} // namespace ludora
