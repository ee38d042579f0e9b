// libFuzzer target: the settings file and its values. The input is used twice:
// as one stored text through every conversion, and as the whole settings file
// the main window restores itself from.

#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "fuzz/fuzzsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>

using namespace ludora;
using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const auto number = settingToNumber(text);
    if (number)
        check(std::isfinite(*number), "numbers are finite");
    const auto integer = settingToInteger(text);
    if (integer) {
        check(number.has_value(), "an integer is a number");
        check(std::fabs(double(*integer) - *number) <= 0.5, "an integer is its number rounded");
    }
    const auto boolean = settingToBoolean(text);
    if (number)
        check(boolean && *boolean == (*number != 0.0), "a number is true unless zero");
    // What the program writes reads back as it was, to the fifteen digits it writes.
    if (number) {
        const auto back = settingToNumber(numberSettingText(*number));
        check(back && std::fabs(*back - *number) <= std::fabs(*number) * 1e-14, "number text round trip");
    }
    if (boolean)
        check(settingToBoolean(booleanSettingText(*boolean)) == boolean, "boolean text round trip");

    // The same bytes as a settings file: every value that does not convert falls
    // back to its default, so the window never starts with a value out of range.
    static QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("LUDORA.ini"));
    {
        QFile f(ini);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "settings file written");
        f.write(bytes);
    }
    {
        SettingsStore store(ini);
        const UserSettings s = loadUserSettings(store);
        check(std::isfinite(s.width) && std::isfinite(s.height), "window size is finite");
        check(s.width > 0 && s.height > 0, "window size is positive");
        check(s.lastTab >= 0 && s.lastTab <= 4, "last tab is one of the five");
        check(s.lastPlay >= 0, "last played node is not negative");
        check(s.direction == QLatin1String("Asc") || s.direction == QLatin1String("Desc"), "sort direction");
        check(QStringList({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>")})
                  .contains(s.op),
              "filter operator");
    }
    return 0;
}
