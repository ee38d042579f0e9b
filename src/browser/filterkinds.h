#pragma once

#include "catalogue/filterstatements.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace ludora {

struct DbError;

// The ten filter kinds of the main window's filter box.
struct FilterKind {
    enum class Value { None, Text, Date, Number };
    QString key; // also the column for the value kinds
    QString text; // shown in the filter box
    QString icon; // a key of the small icons
    Value value = Value::None;

    bool takesValue() const { return value != Value::None; }
};

const QList<FilterKind>& filterKinds();
const FilterKind* findFilterKind(const QString& key);

// The comparison operators, in the order the operator button cycles through them
// (entry 0 is empty and never shown).
const QStringList& operatorList();
bool isOperator(const QString& op);

// The order box's fields and the column each names.
const QStringList& orderFields();
QString orderColumn(const QString& orderText); // empty for a text that names no field

// What the user's filter value must be, and the message when it is not.
QString filterValidationMessage(const FilterKind& kind, const QString& value); // empty when valid

// The catalogue's filter for a kind, an operator and a value (already validated):
// dates compare as dates, "Times Played" as a number.
std::optional<statements::TableFilter> tableFilter(const QString& key, const QString& value, const QString& op,
                                                   DbError* error);
// The order for an order box text and "Asc"/"Desc"; an error for a text that names no field.
std::optional<statements::TableOrder> tableOrder(const QString& orderText, const QString& direction, DbError* error);

} // namespace ludora
