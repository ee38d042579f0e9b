#pragma once

#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace ludora {

// The per-user settings: application "LUDORA", section "GENERAL", text values.
// Lands in $XDG_CONFIG_HOME/LUDORA/LUDORA.ini unless a file is given (tests).
class SettingsStore {
public:
    explicit SettingsStore(const QString& iniFile = {});
    ~SettingsStore();

    QString read(const QString& key, const QString& defaultValue = {}) const;
    void write(const QString& key, const QString& text);
    bool contains(const QString& key) const;
    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

// Conversions of stored texts. Nothing that does not convert is taken.
std::optional<double> settingToNumber(const QString& text);
std::optional<int> settingToInteger(const QString& text);
// The words True and False (any case) and numbers, 0 meaning false.
std::optional<bool> settingToBoolean(const QString& text);
QString booleanSettingText(bool value); // "True" / "False"
QString numberSettingText(double value);

} // namespace ludora
