#pragma once

#include <QString>
#include <QStringList>

namespace ludora {

class VpsDatabase;

// Where to fetch what a table lacks, from the VPS database's entries of the
// game a table was identified as: the ROM entries (the one named like the
// script's ROM first) and the backglass entries, as their first live address.
struct VpsLinks {
    QStringList roms; // "name: address"
    QStringList backglasses; // addresses
    bool isEmpty() const { return roms.isEmpty() && backglasses.isEmpty(); }
};
VpsLinks vpsLinksFor(const VpsDatabase& vps, const QString& gameId, const QStringList& romNames);

} // namespace ludora
