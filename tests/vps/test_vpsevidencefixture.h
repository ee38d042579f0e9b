#pragma once

// A small VPS database with the cases collectors' real file names brought up:
// community shortenings of authors, mods and VR releases of other people,
// names glued together, database names with extra words, namesakes told apart
// by type or version, releases with the same version.

#include <QByteArray>

namespace ludora::test {

inline QByteArray evidenceFixtureJson()
{
    return R"json([
 {"id": "lw3", "name": "Lethal Weapon 3", "manufacturer": "Data East", "year": 1992, "type": "SS", "tableFiles": [
   {"id": "lw3vpw", "authors": ["VPin Workshop (VPW)", "Tomate"], "version": "1.0.3", "tableFormat": "VPX"},
   {"id": "lw3bigus", "authors": ["Bigus1", "Tomate"], "version": "2.0", "tableFormat": "VPX", "features": ["MOD"]}]},
 {"id": "def", "name": "Defender", "manufacturer": "Williams", "year": 1982, "type": "SS", "tableFiles": [
   {"id": "defvr", "authors": ["Rajo Joey", "JPSalas"], "version": "1.0", "tableFormat": "VPX", "features": ["VR"]},
   {"id": "defjp", "authors": ["JPSalas"], "version": "4.0", "tableFormat": "VPX"}]},
 {"id": "nip", "name": "Nip-It", "manufacturer": "Bally", "year": 1973, "type": "EM", "tableFiles": [
   {"id": "niphf", "authors": ["HauntFreaks", "Loserman76"], "version": "1.1", "tableFormat": "VPX"},
   {"id": "niplm", "authors": ["Loserman76", "HauntFreaks"], "version": "1.0f", "tableFormat": "VPX"}]},
 {"id": "lz", "name": "Led Zeppelin", "manufacturer": "Original", "year": 2020, "tableFiles": [
   {"id": "lzidig", "authors": ["iDigStuff", "Apophis"], "version": "2.5", "tableFormat": "VPX"},
   {"id": "lzmof", "authors": ["Mofstedahl"], "version": "1.0", "tableFormat": "VPX"}]},
 {"id": "abba", "name": "ABBA", "manufacturer": "Original", "year": 2020, "tableFiles": [
   {"id": "abba2", "authors": ["Someone"], "version": "2.0", "tableFormat": "VPX"}]},
 {"id": "jp93", "name": "Jurassic Park", "manufacturer": "Data East", "year": 1993, "tableFiles": [
   {"id": "jp93a", "authors": ["Dozer"], "version": "1.0", "tableFormat": "VPX"}]},
 {"id": "jple", "name": "Jurassic Park - Limited Edition", "manufacturer": "Stern", "year": 2019, "tableFiles": [
   {"id": "jplea", "authors": ["Someone Else"], "version": "1.2", "tableFormat": "VPX"}]},
 {"id": "avatar", "name": "Avatar, James Cameron's", "manufacturer": "Stern", "year": 2010, "tableFiles": [
   {"id": "ava1", "authors": ["Tartzani"], "version": "1.1.2", "tableFormat": "VPX"}]},
 {"id": "lebowski", "name": "The Big Lebowski Pinball", "manufacturer": "Original", "year": 2020, "tableFiles": [
   {"id": "leb1", "authors": ["Bord"], "version": "1.0", "tableFormat": "VPX"}]},
 {"id": "pp", "name": "Power Play", "manufacturer": "Bally", "year": 1978, "tableFiles": [
   {"id": "pp1", "authors": ["Loserman76"], "version": "1.0", "tableFormat": "VPX"}]},
 {"id": "ppl", "name": "Power Plant", "manufacturer": "Zaccaria", "year": 1988, "tableFiles": []},
 {"id": "cyb", "name": "Cybernaut", "manufacturer": "Bally", "year": 1985, "tableFiles": [
   {"id": "cyb1", "authors": ["Bigus1"], "version": "1.0", "tableFormat": "VPX"}]},
 {"id": "jkss", "name": "Joker Poker", "manufacturer": "Gottlieb", "year": 1978, "type": "SS", "tableFiles": [
   {"id": "jkss1", "authors": ["Goldchicco"], "version": "1.1", "tableFormat": "VPX"}]},
 {"id": "jkem", "name": "Joker Poker", "manufacturer": "Gottlieb", "year": 1978, "type": "EM", "tableFiles": [
   {"id": "jkem1", "authors": ["HiRez00"], "version": "1.6", "tableFormat": "VPX"}]},
 {"id": "tie", "name": "Same Versions", "manufacturer": "Bally", "year": 1980, "tableFiles": [
   {"id": "tie1", "authors": ["Alpha"], "version": "1.0", "tableFormat": "VPX", "createdAt": 100},
   {"id": "tie2", "authors": ["Beta"], "version": "1.0", "tableFormat": "VPX", "createdAt": 200}]},
 {"id": "D1", "name": "Attack from Mars", "manufacturer": "Bally", "year": 1995, "tableFiles": [
   {"id": "afm1", "authors": ["JPSalas"], "version": "1.0", "tableFormat": "VPX"}]},
 {"id": "D1", "name": "Mystery Zac", "manufacturer": "Zaccaria", "year": 1979, "tableFiles": [
   {"id": "zac1", "authors": ["Nobody"], "version": "1.0", "tableFormat": "VPX"}]}
])json";
}

} // namespace ludora::test
