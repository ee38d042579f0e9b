/*
 * Supplies two fixed JSON texts, each an array of games that hold arrays of releases. The first is
 * well formed and built so that names, makers, years, authors and versions overlap; the second is
 * still valid JSON but puts wrong types, missing ids and stray values where objects belong. Both
 * functions are inline, so several test sources can include them without duplicate definitions.
 * They share no state: a test may change the array it gets without altering what the next call
 * returns.
 */
#pragma once

// A small VPS database for the tests: machines that share a name ("Star Trek"
// three times, "El Dorado" as a Zen table and a Gottlieb machine), names that
// hold another's ("Black Knight" / "Black Knight 2000", "Star Trek The Next
// Generation"), a game with releases by several authors, and a moved "The".

#include <QByteArray>

namespace ludora::test {

// The overlaps matter more than the single values. Rothbauerw appears in both releases of st79 and
// in st13a, so the author alone settles nothing, and version 1.1 occurs in st71a, tnga and bk2k1.
// In afm1 and afm3 the first entry of "urls" is unusable and the second is good, so taking the
// first entry blindly gives a wrong link. Removing such a clash weakens the tests that lean on it.
inline QByteArray vpsFixtureJson()
{
    // The json delimiter is needed: the author "VPin Workshop (VPW)" contains a closing
    // parenthesis followed by a quote, which would end a plain raw string there.
    return QByteArrayLiteral(R"json([
 {"id": "st79", "name": "Star Trek", "manufacturer": "Bally", "year": 1979, "type": "SS",
  "tableFiles": [
   {"id": "st79a", "authors": ["Rothbauerw"], "version": "2.1.1", "tableFormat": "VPX",
    "createdAt": 1600000000000, "updatedAt": 1700000000000,
    "urls": [{"url": "https://example.org/st79a", "broken": false}]},
   {"id": "st79b", "authors": ["GTXJoe", "Rothbauerw"], "version": "1.0", "tableFormat": "VPX",
    "createdAt": 1500000000000, "updatedAt": 1500000000000}]},
 {"id": "st13", "name": "Star Trek", "manufacturer": "Stern", "year": 2013,
  "tableFiles": [
   {"id": "st13a", "authors": ["nFozzy", "Rothbauerw"], "version": "1.09", "tableFormat": "VPX",
    "createdAt": 1650000000000, "updatedAt": 1650000000000},
   {"id": "st13b", "authors": ["Bigus1", "Arngrim"], "version": "2.1", "tableFormat": "VPX",
    "createdAt": 1550000000000, "updatedAt": 1550000000000}]},
 {"id": "st71", "name": "Star Trek", "manufacturer": "Gottlieb", "year": 1971,
  "tableFiles": [{"id": "st71a", "authors": ["BorgDog"], "version": "1.1", "tableFormat": "VPX"}]},
 {"id": "tng", "name": "Star Trek The Next Generation", "manufacturer": "Williams", "year": 1993,
  "tableFiles": [
   {"id": "tnga", "authors": ["VPin Workshop (VPW)", "Knorr"], "version": "1.1", "tableFormat": "VPX"},
   {"id": "tngfx", "authors": ["Zen Studios"], "tableFormat": "FX"}]},
 {"id": "afm", "name": "Attack from Mars", "manufacturer": "Bally", "year": 1995,
  "tableFiles": [
   {"id": "afm1", "authors": ["JPSalas"], "version": "1.0", "tableFormat": "VPX",
    "createdAt": 1400000000000, "updatedAt": 1400000000000,
    "urls": [{"url": "Not Available"}, {"url": "https://example.org/afm1"}]},
   {"id": "afm2", "authors": ["VPin Workshop (VPW)", "Knorr"], "version": "2.0", "tableFormat": "VPX",
    "createdAt": 1600000000000, "updatedAt": 1600000000000},
   {"id": "afm3", "authors": ["JPSalas", "Sixtoe"], "version": "1.2", "tableFormat": "VPX",
    "createdAt": 1700000000000, "updatedAt": 1700000000000,
    "urls": [{"url": "https://example.org/afm3-dead", "broken": true}, {"url": "https://example.org/afm3"}]},
   {"id": "afmfp", "authors": ["Popotte"], "version": "1.0", "tableFormat": "FP"}]},
 {"id": "eldz", "name": "El Dorado", "manufacturer": "Zen Studios", "year": 2013,
  "tableFiles": [{"id": "eldzfx", "authors": ["Zen Studios"], "tableFormat": "FX"}]},
 {"id": "eldg", "name": "El Dorado", "manufacturer": "Gottlieb", "year": 1975,
  "tableFiles": [{"id": "eldg1", "authors": ["JPSalas"], "version": "4.0.0", "tableFormat": "VPX"}]},
 {"id": "bk", "name": "Black Knight", "manufacturer": "Williams", "year": 1980,
  "tableFiles": [{"id": "bk1", "authors": ["Loserman76"], "version": "1.0", "tableFormat": "VPX"}]},
 {"id": "bk2k", "name": "Black Knight 2000", "manufacturer": "Williams", "year": 1989,
  "tableFiles": [{"id": "bk2k1", "authors": ["Flupper1", "Sixtoe"], "version": "1.1", "tableFormat": "VPX"}]},
 {"id": "taf", "name": "The Addams Family", "manufacturer": "Bally", "year": 1992,
  "tableFiles": [{"id": "taf1", "authors": ["Bord", "Sixtoe"], "version": "2.3", "tableFormat": "VPX"}]}
])json");
}

// Every kind of odd value the community file has held, and a few more.
inline QByteArray vpsOddJson()
{
    // The array has five elements: four objects and the number 17. Three of the objects have an
    // id: g1, g2 and g3. Inside g1, two of the four "tableFiles" entries have one: t1 and t2. The
    // same time stamp is written once as text and once as 1.7e12, and a year once as a number and
    // once as text. Keep the text parseable as a whole, or the parser would reject everything
    // before a single odd value is looked at.
    return R"json([
          {"id": "g1", "name": " Odd Game ", "manufacturer": 42, "year": 1023, "players": "four",
           "theme": "Space", "designers": [1, "Steve Ritchie", null], "ipdbUrl": "Not Available",
           "updatedAt": "1700000000000",
           "tableFiles": [
             {"id": "t1", "authors": "Solo Author", "version": 2, "tableFormat": "vpx",
              "urls": [{"url": "Not Available"}, {"url": "https://example.org/t1", "broken": "yes"}, "junk"],
              "imgUrl": "n/a", "createdAt": -5, "updatedAt": 1.7e12},
             {"authors": ["No Id"]},
             "not an object",
             {"id": "t2"}],
           "b2sFiles": [{"id": "b1", "urls": [{"url": "http://example.org/b1"}]}],
           "romFiles": [{"id": "r1", "version": "afm_113b"}],
           "wheelArtFiles": {"not": "a list"}},
          {"id": "g2", "name": "Year As Text", "year": "1991"},
          {"name": "No Id"},
          {"id": "g3"},
          17
        ])json";
}

} // namespace ludora::test
