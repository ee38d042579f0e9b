#pragma once

#include <QString>
#include <QVariant>

namespace ludora {

// One reading of a yes/no column (PinMame, Favorite) for the filters, the tree and
// --json alike. The old engine stored yes as -1; hand-made catalogues hold 1,
// 'True' or NULL. Yes: a number other than 0, the texts "true", "yes", "on" (any
// case) or a text that is a number other than 0. Everything else, NULL included, is no.
bool isYes(const QVariant& value);
bool isYesText(const QString& text);

// The SQL function that applies the same reading in statements: "LUDORA_YES(column)".
inline constexpr const char* kYesFunction = "LUDORA_YES";
QString yesCondition(const QString& column); // "LUDORA_YES(column)"

} // namespace ludora
