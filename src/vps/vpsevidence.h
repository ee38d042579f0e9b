#pragma once

#include "vps/vpsmatcher.h"

#include <QList>
#include <functional>
#include <optional>

namespace ludora {

class CatalogueDatabase;
struct DbError;

// How much of each table file to read for the evidence.
enum class TableInfoReading {
    Never, // the catalogue's columns only
    WhereMissing, // the file's TableInfo AuthorName/TableVersion where Author or Version is empty
};

// The evidence of every catalogue row, in ID order. progress(done, total) is
// called as files are read. Null with the error when the catalogue cannot be read.
std::optional<QList<VpsEvidence>> readCatalogueEvidence(CatalogueDatabase& db, TableInfoReading reading,
                                                        DbError* error = nullptr,
                                                        const std::function<void(int done, int total)>& progress = {});

} // namespace ludora
