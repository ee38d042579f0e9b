#include "catalogue/tablerecord.h"

namespace ludora {

namespace {

constexpr const char* kNames[kTableColumnCount] = {
    "ID",        "DisplayName", "FileName",   "Version",   "Author",   "Company",   "Year",
    "ImageFile", "FlyerFile",   "Notes",      "PinMame",   "Favorite", "RulesFile", "FileDate",
    "RulesText", "TimesPlayed", "LastPlayed", "DateAdded", "CRC",      "VPSGameID", "VPSTableID",
};

} // namespace

QString columnName(TableColumn column)
{
    return QLatin1String(kNames[size_t(column)]);
}

std::optional<TableColumn> tableColumnNamed(QStringView name)
{
    for (int c = 0; c < kTableColumnCount; ++c)
        if (name.compare(QLatin1String(kNames[c]), Qt::CaseInsensitive) == 0)
            return TableColumn(c);
    return std::nullopt;
}

} // namespace ludora
