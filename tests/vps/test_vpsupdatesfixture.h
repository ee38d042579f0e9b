#pragma once

// One game's releases for the update tests: a line by Rothbauerw and Bord, and
// what others made of it.

#include <QByteArray>

namespace ludora::test {

inline QByteArray releaseLine()
{
    return R"([
 {"id": "g", "name": "Game", "tableFiles": [
  {"id": "r10", "authors": ["Rothbauerw", "Bord"], "version": "1.0", "tableFormat": "VPX", "createdAt": 100},
  {"id": "r12", "authors": ["Bord", "rothbauerw"], "version": "1.2", "tableFormat": "VPX", "createdAt": 200},
  {"id": "r115", "authors": ["Rothbauerw", "Bord"], "version": "1.15", "tableFormat": "VPX", "createdAt": 150,
   "urls": [{"url": "https://example.org/r115"}]},
  {"id": "m10", "authors": ["Rothbauerw"], "version": "1.0", "tableFormat": "VPX"},
  {"id": "m20", "authors": ["Modder", "Rothbauerw"], "version": "2.0", "tableFormat": "VPX", "features": ["MOD"]},
  {"id": "low", "authors": ["Lowman"], "version": "3.0", "tableFormat": "VPX", "createdAt": 100},
  {"id": "low2", "authors": ["Lowman"], "version": "2.0", "tableFormat": "VPX", "createdAt": 900},
  {"id": "again", "authors": ["Again"], "version": "1.1", "tableFormat": "VPX", "createdAt": 100, "updatedAt": 999},
  {"id": "again2", "authors": ["Again"], "version": "v1.1.0", "tableFormat": "VPX", "createdAt": 900},
  {"id": "odd", "authors": ["Odd"], "version": "1.0-2.6", "tableFormat": "VPX"},
  {"id": "odd2", "authors": ["Odd"], "version": "3.0", "tableFormat": "VPX"},
  {"id": "d10", "authors": ["Desk"], "version": "1.0", "tableFormat": "VPX"},
  {"id": "d20", "authors": ["Desk"], "version": "2.0", "tableFormat": "VPX", "features": ["VR"]},
  {"id": "vr10", "authors": ["Vr"], "version": "1.0", "tableFormat": "VPX", "features": ["VR"]},
  {"id": "vr20", "authors": ["Vr"], "version": "2.0", "tableFormat": "VPX", "features": ["VR", "Hybrid"]},
  {"id": "fp10", "authors": ["Fp"], "version": "1.0", "tableFormat": "FP"},
  {"id": "fp20", "authors": ["Fp"], "version": "2.0", "tableFormat": "VPX"}]},
 {"id": "h", "name": "Other", "tableFiles": [
  {"id": "nope", "authors": ["Rothbauerw", "Bord"], "version": "0.1", "tableFormat": "VPX"}]}])";
}

} // namespace ludora::test
