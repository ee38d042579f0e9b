#include "dialogs/keyvaluesource.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace ludora {

QString MemoryKeyValueSource::keyId(quint32 root, const QString& keyPath)
{
    QString path = keyPath;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return QString::number(root, 16) + QLatin1Char('\\') + path.toCaseFolded();
}

void MemoryKeyValueSource::setValue(quint32 root, const QString& keyPath, const QString& name, const KeyValue& value)
{
    m_keys[keyId(root, keyPath)].insert(name.toCaseFolded(), value);
}

void MemoryKeyValueSource::setText(quint32 root, const QString& keyPath, const QString& name, const QString& text)
{
    QByteArray bytes = text.toLocal8Bit();
    bytes.append('\0');
    setValue(root, keyPath, name, KeyValue{KeyValueTypes::Text, bytes});
}

bool MemoryKeyValueSource::hasKey(quint32 root, const QString& keyPath) const
{
    return m_keys.contains(keyId(root, keyPath));
}

std::optional<KeyValue> MemoryKeyValueSource::value(quint32 root, const QString& keyPath, const QString& name) const
{
    const auto key = m_keys.constFind(keyId(root, keyPath));
    if (key == m_keys.constEnd())
        return std::nullopt;
    const auto v = key->constFind(name.toCaseFolded());
    if (v == key->constEnd())
        return std::nullopt;
    return *v;
}

QStringList systemInformationPrograms()
{
    // Dedicated system information viewers first, then the desktops' own
    // information centres, then general monitors that also show the hardware.
    return {
        QStringLiteral("hardinfo2"),
        QStringLiteral("hardinfo"),
        QStringLiteral("kinfocenter"),
        QStringLiteral("cpu-x"),
        QStringLiteral("lshw-gtk"),
        QStringLiteral("gnome-system-monitor"),
        QStringLiteral("mate-system-monitor"),
        QStringLiteral("xfce4-taskmanager"),
    };
}

QString resolveProgram(const QString& program, const QStringList& searchPaths)
{
    const QString name = program.trimmed();
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        if (info.isAbsolute() && info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
        return {};
    }
    return QStandardPaths::findExecutable(name, searchPaths);
}

QString findSystemInformationProgram(const QStringList& searchPaths)
{
    for (const QString& name : systemInformationPrograms()) {
        const QString found = QStandardPaths::findExecutable(name, searchPaths);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

MemoryKeyValueSource systemKeyValueSource(const QString& sysInfoSetting, const QStringList& searchPaths)
{
    MemoryKeyValueSource source;
    const QString chosen = resolveProgram(sysInfoSetting, searchPaths);
    if (!chosen.isEmpty())
        source.setText(KeyRoots::LocalMachine, MsInfoKey, MsInfoPathValue, chosen);
    const QString common = findSystemInformationProgram(searchPaths);
    if (!common.isEmpty())
        source.setText(KeyRoots::LocalMachine, MsInfoLocationKey, MsInfoLocationValue, common);
    return source;
}

} // namespace ludora
