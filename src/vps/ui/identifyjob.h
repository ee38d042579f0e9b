#pragma once

#include "vps/vpsmatcher.h"

#include <QList>
#include <QPromise>
#include <QString>
#include <memory>

namespace ludora {

class VpsDatabase;

// What the review window identifies with, made off the user-interface thread.
struct IdentifyResult {
    std::shared_ptr<const VpsDatabase> vps;
    QList<VpsEvidence> evidence;
    QList<VpsMatch> matches;
    QString error; // set when nothing could be identified
};

// Loads the VPS database, reads the evidence of every catalogue row through a
// connection of its own to the catalogue file, and matches each row. Reports
// progress (value and text) on the promise and stops when it is cancelled.
// Runs on a worker thread (QtConcurrent::run).
void runIdentifyJob(QPromise<IdentifyResult>& promise, const QString& cataloguePath, const QString& vpsPath);

} // namespace ludora
