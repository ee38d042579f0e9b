#pragma once

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/clock.h"
#include "support/scriptedprompts.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

namespace ludora::test {

// A sandbox for one test: a temporary data folder with a current catalogue
// (all nineteen columns), a settings file, scripted prompts and a fixed clock
// (2024-03-15 14:30:00). XDG_CONFIG_HOME and XDG_DATA_HOME point inside it.
class TestEnvironment {
public:
    explicit TestEnvironment(bool withCatalogue = true);
    ~TestEnvironment();

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // Writes a file (folders made as needed) and returns its path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;

    AppContext ctx;
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(14, 30, 0))};
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<CatalogueDatabase> db;

    // Inserts a row into Tables from column -> value; returns its ID (-1 on failure).
    qint64 insertTable(const QVariantMap& columns);
    // One column of one row.
    QVariant column(qint64 id, const QString& name) const;
    int rowCount() const;

private:
    QTemporaryDir m_dir;
};

} // namespace ludora::test
