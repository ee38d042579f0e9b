#pragma once

#include <QString>

namespace ludora {
class CatalogueDatabase;
} // namespace ludora

namespace ludora::bench {

struct GeneratorOptions {
    int rows = 1000;
    QString tablesFolder; // where table files are created; empty: none
    double missingShare = 0.05; // rows whose file is not created
    unsigned seed = 1;
};

// Fills an open, current catalogue with synthetic tables: realistic names,
// every 40th row of the company "Chicago Coin" (a filter of known size),
// authors, companies, years and dates, some favourites and ROM tables, and
// (with a tables folder) an empty file for every row but the missing ones.
bool generateCatalogue(CatalogueDatabase& db, const GeneratorOptions& options);

// Creates data/pinball.mdb with the options; true on success.
bool generateCatalogueFile(const QString& dataFolder, const GeneratorOptions& options);

} // namespace ludora::bench
