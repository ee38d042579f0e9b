#pragma once

#include <QString>
#include <functional>

namespace ludora {

class KeyValueSource;

// The size of the buffer a value is read into; a longer value is not read.
constexpr int KeyValueBufferSize = 1024;

// Reads the value SubKeyRef of the key KeyRoot \ KeyName into KeyVal. False, with
// KeyVal empty, when the key or the value is missing or the value does not fit
// the buffer. Of the n bytes returned, a NUL at position n is dropped. Text comes
// back unchanged; a number as decimal digits; other kinds as hexadecimal bytes.
bool GetKeyValue(const KeyValueSource& source, quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                 QString& KeyVal);

// Starts a program with no arguments, detached, without a shell. False when it cannot start.
using ProgramStarter = std::function<bool(const QString& program)>;
bool startProgramDetached(const QString& program);

inline const QString SysInfoUnavailableMessage = QStringLiteral("System Information Is Unavailable At This Time");

struct SysInfoLaunch {
    bool started = false;
    QString program; // the program that was started or tried; empty when none was registered
};

// Finds the system information tool and starts it: the program registered under
// MSINFO / PATH as it stands (its existence is not tested), else the one under
// Shared Tools Location / MSINFO when a file exists there. Not started: the caller
// shows SysInfoUnavailableMessage.
SysInfoLaunch launchSystemInformation(const KeyValueSource& source, const ProgramStarter& start);

} // namespace ludora
