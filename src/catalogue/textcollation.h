#pragma once

#include <QString>

namespace ludora {

// How the catalogue compares and sorts the texts people look for by name
// (DisplayName, Author, Company, Year): without case for every letter, and with
// accented letters beside their base letter ("Ätna" among the A's, "MÜLLER" equal
// to "Müller", "Straße" beside "Strasse"). Two texts that differ only in case are
// equal; texts that differ only in their accents are told apart after the letters.
// The collation is registered on each connection (not named in the schema, so
// SQLite's own tools still read the catalogue) and applied in the statements.
inline constexpr const char* kTextCollation = "LUDORA_TEXT";

// "<column> COLLATE LUDORA_TEXT" for a column name from the program's own lists.
QString collated(const QString& column);

// The comparison itself, on UTF-8 bytes as SQLite hands them over: <0, 0, >0.
int compareCatalogueText(const char* a, int aLength, const char* b, int bLength);
int compareCatalogueText(const QString& a, const QString& b);

} // namespace ludora
