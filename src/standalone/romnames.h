#pragma once

#include <QByteArray>
#include <QStringList>

namespace ludora {

// What a table's script (VBScript) says about PinMAME, read from its code and
// never from its comments or strings other than the ones named.

// The ROM names the script gives the controller: the strings assigned to
// cGameName (Const or plain) or straight to .GameName, in the order they stand,
// each once. A script that picks one of several by an option lists them all.
QStringList romNamesInScript(const QByteArray& script);

// The script starts PinMAME: it calls LoadVPM, or creates "VPinMAME.Controller".
bool scriptLoadsPinmame(const QByteArray& script);

// Both answers from one reading of the script.
struct PinmameUse {
    bool loads = false;
    QStringList romNames;
};
PinmameUse pinmameUseOf(const QByteArray& script);

} // namespace ludora
