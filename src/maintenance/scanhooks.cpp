#include "maintenance/scanhooks.h"

#include <QMap>
#include <QMutex>

namespace ludora {

namespace {

QMutex& hooksMutex()
{
    static QMutex m;
    return m;
}

QMap<QString, AddedTablesHook>& hooks()
{
    static QMap<QString, AddedTablesHook> h;
    return h;
}

} // namespace

void setAddedTablesHook(const QString& name, AddedTablesHook hook)
{
    const QMutexLocker lock(&hooksMutex());
    hooks().insert(name, std::move(hook));
}

void runAddedTablesHooks(AppContext& app, const QList<qint64>& ids)
{
    QList<AddedTablesHook> toRun;
    {
        const QMutexLocker lock(&hooksMutex());
        toRun = hooks().values();
    }
    for (const AddedTablesHook& h : toRun)
        h(app, ids);
}

} // namespace ludora
