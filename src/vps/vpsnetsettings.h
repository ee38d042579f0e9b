#pragma once

#include <QString>
#include <functional>

namespace ludora {

struct AppContext;

// Where the download writes the VPS database: the VPSDB setting, else
// vpsdb.json in the data folder.
QString vpsDatabaseTarget(const AppContext& ctx);

// Where fetched pictures go: LASTPICDIR, else a pictures folder in the data folder.
QString vpsPicturesFolder(const AppContext& ctx);

// The check a downloaded file must pass before it replaces the database.
std::function<bool(const QString& path, QString* error)> vpsDatabaseCheck();

class VpsDatabase;
// The picture address of a release (imgUrl), for vpsPictureJobs.
std::function<QString(const QString& gameId, const QString& tableFileId)> vpsReleasePicture(const VpsDatabase& vps);

} // namespace ludora
