#include "dialogs/sysinfo.h"

#include "dialogs/keyvaluesource.h"

#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

namespace ludora {

bool GetKeyValue(const KeyValueSource& source, quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                 QString& KeyVal)
{
    KeyVal.clear();
    if (!source.hasKey(KeyRoot, KeyName))
        return false;
    const std::optional<KeyValue> value = source.value(KeyRoot, KeyName, SubKeyRef);
    if (!value || value->data.size() > KeyValueBufferSize)
        return false;

    QByteArray bytes = value->data;
    const qsizetype n = bytes.size();
    if (n > 0 && bytes.at(n - 1) == '\0')
        bytes.truncate(n - 1);

    switch (value->type) {
    case KeyValueTypes::Text:
    case KeyValueTypes::ExpandText: KeyVal = QString::fromLocal8Bit(bytes); break;
    case KeyValueTypes::Number:
        if (value->data.size() == 4)
            KeyVal = QString::number(qFromLittleEndian<quint32>(value->data.constData()));
        else
            KeyVal = QString::fromLatin1(value->data.toHex());
        break;
    default: KeyVal = QString::fromLatin1(value->data.toHex()); break;
    }
    return true;
}

bool startProgramDetached(const QString& program)
{
    return QProcess::startDetached(program, QStringList());
}

SysInfoLaunch launchSystemInformation(const KeyValueSource& source, const ProgramStarter& start)
{
    QString path;
    if (GetKeyValue(source, KeyRoots::LocalMachine, MsInfoKey, MsInfoPathValue, path))
        return {start(path), path};
    if (GetKeyValue(source, KeyRoots::LocalMachine, MsInfoLocationKey, MsInfoLocationValue, path)
        && QFileInfo(path).isFile())
        return {start(path), path};
    return {false, {}};
}

} // namespace ludora
