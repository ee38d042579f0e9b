#include "support/testenv.h"
#include "catalogue/cataloguesql.h"

#include "catalogue/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ludora::test {

TestEnvironment::TestEnvironment(bool withCatalogue)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toLocal8Bit());

    fillFixedTables(ctx);
    ctx.dataFolder = m_dir.path();
    ctx.prompts = &prompts;
    ctx.clock = &clock;
    settings = std::make_unique<SettingsStore>(path(QStringLiteral("config/LUDORA/LUDORA.ini")));
    ctx.settings = settings.get();

    // A connection of its own, so several environments can live at once.
    db = std::make_unique<CatalogueDatabase>();
    ctx.catalogue = db.get();
    if (withCatalogue) {
        db->open(path(QStringLiteral("pinball.mdb")), nullptr, true);
        createInstalledCatalogue(*db);
        applyUpgrade(*db, pendingUpgrade(*db), clock.now().date());
    }
}

TestEnvironment::~TestEnvironment()
{
    db->close();
}

QString TestEnvironment::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return p;
}

qint64 TestEnvironment::insertTable(const QVariantMap& columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO Tables DEFAULT VALUES")
                                        : QStringLiteral("INSERT INTO Tables (%1) VALUES (%2)")
                                              .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (!CatalogueSql::execute(*db, sql, values))
        return -1;
    const auto rows = CatalogueSql::query(*db, QStringLiteral("SELECT last_insert_rowid()"));
    return rows ? rows->value(0, 0).toLongLong() : -1;
}

QVariant TestEnvironment::column(qint64 id, const QString& name) const
{
    const auto rows = CatalogueSql::query(*db, QStringLiteral("SELECT * FROM Tables WHERE ID = ?"), {id});
    return rows ? rows->value(0, name) : QVariant();
}

int TestEnvironment::rowCount() const
{
    const auto rows = CatalogueSql::query(*db, QStringLiteral("SELECT count(*) FROM Tables"));
    return rows ? rows->value(0, 0).toInt() : -1;
}

} // namespace ludora::test
