// libFuzzer target: a platform file, a map and a .nv file's bytes, any of them
// hostile, through the map reader and the decoder. The input is the three parts
// cut at "\0\0NV-PART\0\0"; a part left out is a small valid one. Whatever the
// input, decoding ends (bounded work), keeps a line per entry of the map, and
// every line has its value or says why not.

#include "fuzz/fuzzsupport.h"
#include "scores/nvdecode.h"
#include "scores/nvmap.h"
#include "scores/nvscores.h"
#include "scores/scoresjson.h"

#include <QJsonDocument>
#include <cstdint>

using namespace ludora;
using fuzz::check;

namespace {

const QByteArray kDefaultPlatform = R"({"endian": "big", "memory_layout": [
    {"type": "nvram", "address": "0x0", "size": "0x100"}, {"type": "nvram", "address": "0x1000", "size": "0x10", "nibble": "low"}]})";
const QByteArray kDefaultMap = R"({"_metadata": {"platform": "p"}, "high_scores": [
    {"label": "GC", "short_label": "GC", "initials": {"encoding": "ch", "start": 16, "length": 3},
     "score": {"encoding": "bcd", "start": 0, "length": 6}},
    {"label": "1st", "score": {"encoding": "int", "offsets": ["0x1000", "0x1001"], "scale": 10}}],
  "checksum16": [{"start": 0, "end": 31}], "checksum8": [{"start": 32, "end": 63, "groupings": 4}]})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray separator("\0\0NV-PART\0\0", 11);
    QList<QByteArray> pieces;
    qsizetype from = 0;
    while (pieces.size() < 2) {
        const qsizetype at = input.indexOf(separator, from);
        if (at < 0)
            break;
        pieces << input.mid(from, at - from);
        from = at + separator.size();
    }
    pieces << input.mid(from);
    // One piece: the .nv bytes on the default map; three: platform, map, bytes.
    const QByteArray platformJson = pieces.size() == 3 && !pieces[0].isEmpty() ? pieces[0] : kDefaultPlatform;
    const QByteArray mapJson =
        pieces.size() >= 2 && !pieces[pieces.size() - 2].isEmpty() ? pieces[pieces.size() - 2] : kDefaultMap;
    const QByteArray nv = pieces.last();

    QString error;
    const auto platformObject = parseJsonObject(platformJson, &error);
    if (!platformObject)
        return 0;
    const auto platform = parseNvPlatform(*platformObject, &error);
    if (!platform) {
        check(!error.isEmpty(), "a refused platform says why");
        return 0;
    }
    const auto mapObject = parseJsonObject(mapJson, &error);
    if (!mapObject)
        return 0;
    const auto map = parseNvMap(*mapObject, *platform, &error);
    if (!map) {
        check(!error.isEmpty(), "a refused map says why");
        return 0;
    }
    for (const NvScoreEntry& e : map->highScores) {
        check(!e.score || (e.score->addresses.size() >= 1 && e.score->addresses.size() <= kMaxDescriptorUnits),
              "descriptors are bounded");
        check(!e.initials || e.initials->addresses.size() <= kMaxDescriptorUnits, "descriptors are bounded");
    }
    const NvScores s = decodeNvScores(nv, *map);
    // Every descriptor through the general reader too: a text or a reason.
    const NvMemory memory(nv, map->platform);
    for (const NvScoreEntry& e : map->highScores + map->modeChampions)
        for (const auto& d : {e.initials, e.score})
            if (d) {
                QString why;
                check(decodeValueText(*d, memory, map->charMap, &why).has_value() || !why.isEmpty(),
                      "a value or a reason");
            }
    if (s.ok()) {
        check(s.highScores.size() == map->highScores.size(), "a line per high score");
        check(s.modeChampions.size() == map->modeChampions.size(), "a line per mode champion");
        for (qsizetype i = 0; i < s.highScores.size(); ++i) {
            const ScoreLine& l = s.highScores.at(i);
            check(!map->highScores.at(i).score || l.score.has_value() || !l.problem.isEmpty(), "a value or a reason");
        }
    } else {
        check(s.highScores.isEmpty(), "a file not decoded shows no scores");
    }
    // The JSON is always JSON.
    const QByteArray json = scoresJson(s);
    check(QJsonDocument::fromJson(json).isObject(), "the JSON form parses");
    return 0;
}
