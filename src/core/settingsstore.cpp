#include "core/settingsstore.h"

#include <QSettings>
#include <cmath>
#include <limits>

namespace ludora {

namespace {
// The section GENERAL: Qt's INI format keeps its top-level keys in the section
// [General] (any letter case), so they live there rather than in a group of that
// name, which Qt would write as "[%General]". A hand-edited [GENERAL] reads right.
const QString kGroup;
} // namespace

SettingsStore::SettingsStore(const QString& iniFile)
{
    if (iniFile.isEmpty())
        m_settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("LUDORA"),
                                                 QStringLiteral("LUDORA"));
    else
        m_settings = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::read(const QString& key, const QString& defaultValue) const
{
    const QVariant v = m_settings->value(kGroup + key);
    if (!v.isValid())
        return defaultValue;
    // QSettings hands back a list for a value written with commas by hand.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void SettingsStore::write(const QString& key, const QString& text)
{
    m_settings->setValue(kGroup + key, text);
}

bool SettingsStore::contains(const QString& key) const
{
    return m_settings->contains(kGroup + key);
}

void SettingsStore::sync()
{
    m_settings->sync();
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

std::optional<double> settingToNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> settingToInteger(const QString& text)
{
    const auto v = settingToNumber(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(std::lround(*v));
}

std::optional<bool> settingToBoolean(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto n = settingToNumber(t))
        return *n != 0.0;
    return std::nullopt;
}

QString booleanSettingText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString numberSettingText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace ludora
