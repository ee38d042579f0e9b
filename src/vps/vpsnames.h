#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ludora {

// How the matcher reads the names of tables and games. Kept apart from the
// matcher so that the same reading is applied to both sides.

// Lower-case word tokens: accents dropped, camelCase and letter/digit borders
// split ("BlackRose2" -> black rose 2), apostrophes joined ("JP's" -> jps),
// "&" read as "and", anything else that is no letter or digit separates.
QStringList vpsWordTokens(const QString& text);

// The tokens run together: what is left of a name when spacing is ignored.
QString vpsCompact(const QString& text);

// A version as written in a file name or a release ("v1.20", "1.2.0") in a form
// that compares: no leading "v", no trailing ".0" parts, lower case.
QString vpsNormalVersion(const QString& version);

// A table's name as the community writes it in file names:
// "Name (Manufacturer Year) Authors Version tags", with underscores or dots for
// blanks, any case, ", The" moved, parts left out. Also used for DisplayName.
struct VpsParsedName {
    QStringList region; // the words before the first bracket, year or version
    QStringList regionYears; // region, then on through the years that follow it (names such as "Black Knight 2000")
    QStringList tail; // the other words outside brackets (authors, tags)
    QStringList bracket; // the words inside brackets (manufacturer)
    QList<int> years; // plausible years anywhere (1930..2029)
    QStringList versions; // normalised versions found
    bool isEmpty() const { return region.isEmpty() && tail.isEmpty() && bracket.isEmpty(); }
};

VpsParsedName vpsParseName(const QString& text);

// A file name's last part without its extension; the extension (lower case) in ext.
QString vpsFileBaseName(const QString& path, QString* ext = nullptr);

} // namespace ludora
