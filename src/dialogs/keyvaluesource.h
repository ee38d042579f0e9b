#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace ludora {

// The predefined roots of a key path, numbered as the Windows registry numbers them,
// so stored key paths and roots read the same on both platforms.
namespace KeyRoots {
constexpr quint32 ClassesRoot = 0x80000000u;
constexpr quint32 CurrentUser = 0x80000001u;
constexpr quint32 LocalMachine = 0x80000002u;
constexpr quint32 Users = 0x80000003u;
} // namespace KeyRoots

// Kinds of value, numbered as the registry numbers them.
namespace KeyValueTypes {
constexpr quint32 Text = 1; // 8-bit text, normally stored with its terminating NUL
constexpr quint32 ExpandText = 2; // text holding environment references
constexpr quint32 Binary = 3;
constexpr quint32 Number = 4; // 32-bit little-endian
} // namespace KeyValueTypes

struct KeyValue {
    quint32 type = KeyValueTypes::Text;
    QByteArray data; // the raw bytes; their count is the length a query returns
};

// A small hierarchical key-value store that stands in for the registry: keys by
// root and path (letter case ignored, like the registry), values by name.
class KeyValueSource {
public:
    virtual ~KeyValueSource() = default;
    virtual bool hasKey(quint32 root, const QString& keyPath) const = 0;
    // Empty when the key or the value is missing.
    virtual std::optional<KeyValue> value(quint32 root, const QString& keyPath, const QString& name) const = 0;
};

class MemoryKeyValueSource : public KeyValueSource {
public:
    void setValue(quint32 root, const QString& keyPath, const QString& name, const KeyValue& value);
    // Stores text the way the registry does: its bytes followed by one NUL.
    void setText(quint32 root, const QString& keyPath, const QString& name, const QString& text);

    bool hasKey(quint32 root, const QString& keyPath) const override;
    std::optional<KeyValue> value(quint32 root, const QString& keyPath, const QString& name) const override;

private:
    static QString keyId(quint32 root, const QString& keyPath);
    QHash<QString, QHash<QString, KeyValue>> m_keys;
};

// Where the system information tool is registered.
inline const QString MsInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString MsInfoPathValue = QStringLiteral("PATH");
inline const QString MsInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
inline const QString MsInfoLocationValue = QStringLiteral("MSINFO");

// The common system information programs of Linux desktops, in the order they are tried.
QStringList systemInformationPrograms();

// The full path of the program a SYSINFO setting names: an absolute path to an
// executable file, or a program name found on the search path. Empty otherwise.
QString resolveProgram(const QString& program, const QStringList& searchPaths = {});

// The first of systemInformationPrograms() found on the search path (PATH when
// searchPaths is empty); empty when none is installed.
QString findSystemInformationProgram(const QStringList& searchPaths = {});

// This platform's registry for the system information tool:
//  - MSINFO / PATH holds the program the SYSINFO setting names, when it exists;
//  - Shared Tools Location / MSINFO holds the full path of the first common system
//    information program found on the search path.
// Both are stored as text with a terminating NUL, as the registry stores them.
MemoryKeyValueSource systemKeyValueSource(const QString& sysInfoSetting, const QStringList& searchPaths = {});

} // namespace ludora
