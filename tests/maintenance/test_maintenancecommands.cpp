#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/catalogdates.h"
#include "catalogue/historystatements.h"
#include "maintenance/purge.h"
#include "maintenance/refreshdates.h"
#include "maintenance/resetpaths.h"
#include "maintenance/resetplays.h"
#include "maintenance/ui/maintenancemenu.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace ludora;
using namespace ludora::test;

namespace {

const QString kPurgeQuestion =
    QStringLiteral("This function will remove all tables that cannot befound from the database\r"
                   "Use the RESET PATHS function If you have simply moved your files to a new location\r"
                   "Are you sure you want to continue?");
const QString kResetTimesQuestion =
    QStringLiteral("This function sets the number of times played for all tables back to 0\r"
                   "Are you sure you want to continue?");

void setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Every column of every row, to show that a command left the catalogue as it was.
QString snapshot(CatalogueDatabase& db)
{
    const auto rows = CatalogueSql::query(db, QStringLiteral("SELECT * FROM Tables ORDER BY ID"));
    QStringList out;
    for (int r = 0; rows && r < rows->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows->columnCount(); ++c) {
            const QVariant v = rows->value(r, c);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

// A catalogue with something for every command to change.
void fillCatalogue(TestEnvironment& env)
{
    const QString present = env.writeFile(QStringLiteral("tables/present.vpt"), "vpt");
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Present")},
                     {QStringLiteral("FileName"), present},
                     {QStringLiteral("FileDate"), QStringLiteral("2001-01-01 00:00:00")},
                     {QStringLiteral("TimesPlayed"), 7},
                     {QStringLiteral("LastPlayed"), QStringLiteral("2024-01-02 10:00:00")}});
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gone")},
                     {QStringLiteral("FileName"), env.path(QStringLiteral("tables/gone.vpt"))},
                     {QStringLiteral("TimesPlayed"), 2}});
}

} // namespace

class TestMaintenanceCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Answering anything but Yes changes nothing and asks the main window for nothing.
    void declinedQuestionChangesNothing_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("purge") << 0 << kPurgeQuestion << "Warning" << int(PromptIcon::Warning);
        QTest::newRow("file dates") << 1 << "Update all file dates?"
                                    << "Update Dates" << int(PromptIcon::None);
        QTest::newRow("times played") << 2 << kResetTimesQuestion << "Warning" << int(PromptIcon::Warning);
    }
    void declinedQuestionChangesNothing()
    {
        QFETCH(int, command);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        TestEnvironment env;
        fillCatalogue(env);
        setModified(env.path(QStringLiteral("tables/present.vpt")), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
        const QString before = snapshot(*env.db);
        FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::No);
        switch (command) {
        case 0: purgeMissingTablesCommand(env.ctx, main); break;
        case 1: resetFileDatesCommand(env.ctx, main); break;
        case 2: resetTimesPlayedCommand(env.ctx, main); break;
        }
        QCOMPARE(env.prompts.count(), 1);
        const auto& asked = env.prompts.last();
        QCOMPARE(asked.text, text);
        QCOMPARE(asked.title, title);
        QCOMPARE(int(asked.icon), icon);
        QCOMPARE(asked.buttons, PromptButtons::YesNo);
        QCOMPARE(snapshot(*env.db), before);
        QCOMPARE(main.goClicks, 0);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void purgeRemovesMissingFilesAndFolders()
    {
        TestEnvironment env;
        const QString present = env.writeFile(QStringLiteral("t/here.vpt"), "x");
        const QString empty = env.writeFile(QStringLiteral("t/empty.vpt"), "");
        QDir().mkpath(env.path(QStringLiteral("t/folder.vpt")));
        const qint64 keep = env.insertTable({{QStringLiteral("FileName"), present}});
        const qint64 keepEmpty = env.insertTable({{QStringLiteral("FileName"), empty}});
        const qint64 folder = env.insertTable({{QStringLiteral("FileName"), env.path(QStringLiteral("t/folder.vpt"))}});
        env.insertTable({{QStringLiteral("FileName"), env.path(QStringLiteral("t/missing.vpt"))}});
        env.insertTable({{QStringLiteral("FileName"), QStringLiteral("C:\\Tables\\windows.vpt")}});
        env.insertTable({{QStringLiteral("FileName"), QString(QLatin1String(""))}});
        const qint64 noName = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("typed by hand")}});
        QVERIFY(folder > 0);

        FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::Yes);
        purgeMissingTablesCommand(env.ctx, main);

        const auto ids = CatalogueSql::query(*env.db, QStringLiteral("SELECT ID FROM Tables ORDER BY ID"));
        QList<qint64> left;
        for (int r = 0; r < ids->rowCount(); ++r)
            left << ids->value(r, 0).toLongLong();
        QCOMPARE(left, (QList<qint64>{keep, keepEmpty, noName}));
        QCOMPARE(main.goClicks, 1);
        QCOMPARE(env.prompts.count(), 1);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // A big catalogue is checked on a worker thread behind the busy window; the
    // outcome is the same.
    void largeCataloguePurgeAndDates()
    {
        TestEnvironment env;
        QVERIFY(env.db->beginTransaction());
        QList<qint64> present;
        for (int i = 0; i < 900; ++i) {
            const QString file = env.path(QStringLiteral("t/%1.vpt").arg(i));
            if (i % 3 == 0) {
                env.writeFile(QStringLiteral("t/%1.vpt").arg(i), "x");
                setModified(file, QDateTime(QDate(2010, 1, 1), QTime(0, 0, 0)).addSecs(i));
            }
            const qint64 id = env.insertTable({{QStringLiteral("FileName"), file}});
            if (i % 3 == 0)
                present << id;
        }
        QVERIFY(env.db->commit());

        FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::Yes);
        purgeMissingTablesCommand(env.ctx, main);
        QCOMPARE(env.rowCount(), 300); // still enough for the worker thread
        env.prompts.answerMessage(PromptAnswer::Yes);
        resetFileDatesCommand(env.ctx, main);
        for (int k = 0; k < present.size(); ++k)
            QCOMPARE(env.column(present[k], QStringLiteral("FileDate")).toString(),
                     toCatalogueDate(QDateTime(QDate(2010, 1, 1), QTime(0, 0, 0)).addSecs(k * 3)));
        QCOMPARE(main.goClicks, 2);
        QVERIFY(!main.mainWidget()->findChild<QWidget*>(QStringLiteral("frmSplashMaintenance")));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // A row moved by another copy of the program between the check and the delete stays.
    void purgeKeepsARowMovedMeanwhile()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/gone/a.vpt")}});
        const auto files = cataloguedFiles(*env.db, nullptr);
        QVERIFY(files);
        const QList<CataloguedFile> missing = missingFiles(*files);
        QCOMPARE(missing.size(), 1);
        const QString moved = env.writeFile(QStringLiteral("here/a.vpt"), "x");
        QVERIFY(
            CatalogueSql::execute(*env.db, QStringLiteral("UPDATE Tables SET FileName = ? WHERE ID = ?"), {moved, id}));
        QCOMPARE(deleteTables(*env.db, missing, nullptr), 0);
        QCOMPARE(env.rowCount(), 1);
    }

    // A failure part way through deletes nothing and is shown with the engine's words.
    void databaseFailureRollsBack_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("purge") << 0 << "BEFORE DELETE ON Tables WHEN OLD.DisplayName = 'second'";
        QTest::newRow("times played") << 2 << "BEFORE UPDATE ON Tables WHEN OLD.DisplayName = 'second'";
    }
    void databaseFailureRollsBack()
    {
        QFETCH(int, command);
        QFETCH(QString, trigger);
        TestEnvironment env;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("first")},
                         {QStringLiteral("FileName"), QStringLiteral("/nowhere/1.vpt")},
                         {QStringLiteral("TimesPlayed"), 3}});
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("second")},
                         {QStringLiteral("FileName"), QStringLiteral("/nowhere/2.vpt")},
                         {QStringLiteral("TimesPlayed"), 4}});
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'row is locked'); END").arg(trigger)));
        const QString before = snapshot(*env.db);
        FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::Yes);
        if (command != 0)
            env.prompts.answerMessage(PromptAnswer::Yes); // the history too
        env.prompts.answerMessage(PromptAnswer::Ok);
        if (command == 0)
            purgeMissingTablesCommand(env.ctx, main);
        else
            resetTimesPlayedCommand(env.ctx, main);
        QCOMPARE(snapshot(*env.db), before);
        QCOMPARE(env.prompts.count(), command == 0 ? 2 : 3);
        QVERIFY2(env.prompts.last().text.contains(QLatin1String("row is locked")), qPrintable(env.prompts.last().text));
        QCOMPARE(env.prompts.last().title, QStringLiteral("Ludora"));
        QCOMPARE(env.prompts.last().buttons, PromptButtons::Ok);
        QVERIFY(!env.db->inTransaction());
        QCOMPARE(main.goClicks, 0);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void resetFileDatesKeepsMissingFiles()
    {
        TestEnvironment env;
        const QString a = env.writeFile(QStringLiteral("t/a.vpt"), "a");
        setModified(a, QDateTime(QDate(2019, 12, 31), QTime(23, 59, 58)));
        const qint64 present = env.insertTable(
            {{QStringLiteral("FileName"), a}, {QStringLiteral("FileDate"), QStringLiteral("2001-01-01 00:00:00")}});
        const qint64 missing = env.insertTable({{QStringLiteral("FileName"), env.path(QStringLiteral("t/b.vpt"))},
                                                {QStringLiteral("FileDate"), QStringLiteral("2002-02-02 12:00:00")}});
        const qint64 noName = env.insertTable({{QStringLiteral("FileDate"), QStringLiteral("2003-03-03 00:00:00")}});

        FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::Yes);
        resetFileDatesCommand(env.ctx, main);

        QCOMPARE(env.column(present, QStringLiteral("FileDate")).toString(), QStringLiteral("2019-12-31 23:59:58"));
        QCOMPARE(env.column(missing, QStringLiteral("FileDate")).toString(), QStringLiteral("2002-02-02 12:00:00"));
        QCOMPARE(env.column(noName, QStringLiteral("FileDate")).toString(), QStringLiteral("2003-03-03 00:00:00"));
        QCOMPARE(main.goClicks, 1);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // A refresh that fails writes no date, says why, and still rebuilds the tree.
    void resetFileDatesFailure()
    {
        TestEnvironment env;
        const QString a = env.writeFile(QStringLiteral("t/a.vpt"), "a");
        const QString b = env.writeFile(QStringLiteral("t/b.vpt"), "b");
        env.insertTable({{QStringLiteral("FileName"), a}, {QStringLiteral("DisplayName"), QStringLiteral("first")}});
        env.insertTable({{QStringLiteral("FileName"), b}, {QStringLiteral("DisplayName"), QStringLiteral("second")}});
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tables WHEN OLD.DisplayName = 'second' "
                           "BEGIN SELECT RAISE(ABORT, 'disk is tired'); END")));
        FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::Yes);
        env.prompts.answerMessage(PromptAnswer::Ok);
        resetFileDatesCommand(env.ctx, main);
        QCOMPARE(CatalogueSql::query(*env.db, QStringLiteral("SELECT count(*) FROM Tables WHERE FileDate IS NOT NULL"))
                     ->value(0, 0)
                     .toInt(),
                 0);
        QCOMPARE(env.prompts.count(), 2);
        QVERIFY(env.prompts.last().text.contains(QLatin1String("disk is tired")));
        QCOMPARE(env.prompts.last().title, QStringLiteral("Ludora"));
        QCOMPARE(main.goClicks, 1);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void resetTimesPlayedEveryRow_data()
    {
        QTest::addColumn<bool>("clearHistory");
        QTest::newRow("history kept") << false;
        QTest::newRow("history cleared") << true;
    }
    void resetTimesPlayedEveryRow()
    {
        QFETCH(bool, clearHistory);
        TestEnvironment env;
        const qint64 played = env.insertTable({{QStringLiteral("TimesPlayed"), 12},
                                               {QStringLiteral("LastPlayed"), QStringLiteral("2024-03-01 20:00:00")}});
        const qint64 never = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("never")}});
        QVERIFY(CatalogueSql::execute(*env.db, QStringLiteral("UPDATE Tables SET TimesPlayed = NULL WHERE ID = ?"),
                                      {never}));
        QVERIFY(history::recordStart(*env.db, played, QStringLiteral("2024-03-01 20:00:00")));
        QVERIFY(history::recordStart(*env.db, played, QStringLiteral("2024-03-02 20:00:00")));
        FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::Yes);
        env.prompts.answerMessage(clearHistory ? PromptAnswer::Yes : PromptAnswer::No);
        resetTimesPlayedCommand(env.ctx, main);
        for (const qint64 id : {played, never}) {
            QCOMPARE(env.column(id, QStringLiteral("TimesPlayed")), QVariant(0));
            QVERIFY(env.column(id, QStringLiteral("LastPlayed")).isNull());
        }
        QCOMPARE(env.prompts.count(), 2);
        QCOMPARE(env.prompts.last().text, ClearHistoryQuestion);
        QCOMPARE(env.prompts.last().buttons, PromptButtons::YesNo);
        QCOMPARE(CatalogueSql::query(*env.db, QStringLiteral("SELECT count(*) FROM PlayHistory"))->value(0, 0).toInt(),
                 clearHistory ? 0 : 2);
        QCOMPARE(main.goClicks, 1);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // Deleting a table takes its history with it, the purge's deletions too.
    void purgeRemovesTheHistoryOfItsTables()
    {
        TestEnvironment env;
        const QString present = env.writeFile(QStringLiteral("t/here.vpt"), "x");
        const qint64 keep = env.insertTable({{QStringLiteral("FileName"), present}});
        const qint64 gone = env.insertTable({{QStringLiteral("FileName"), env.path(QStringLiteral("t/gone.vpt"))}});
        for (const qint64 id : {keep, gone, gone})
            QVERIFY(history::recordStart(*env.db, id, QStringLiteral("2024-03-01 20:00:00")));
        FakeMainWindow main;
        env.prompts.answerMessage(PromptAnswer::Yes);
        purgeMissingTablesCommand(env.ctx, main);
        const auto rows = CatalogueSql::query(*env.db, QStringLiteral("SELECT TableID FROM PlayHistory"));
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->value(0, 0).toLongLong(), keep);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // The moves of the Reset Paths window, as they come out on Linux.
    void resetPathsMoves_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("newFolder");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString oldW = QStringLiteral("C:\\Old");
        const QString newW = QStringLiteral("D:\\New");
        QTest::newRow("windows: direct file") << oldW << newW << "C:\\Old\\a.vpt"
                                              << "D:\\New\\a.vpt";
        QTest::newRow("windows: final backslashes") << "C:\\Old\\"
                                                    << "D:\\New\\"
                                                    << "C:\\Old\\a.vpt"
                                                    << "D:\\New\\a.vpt";
        QTest::newRow("windows: other case moves") << oldW << newW << "c:\\old\\b.vpt"
                                                   << "D:\\New\\b.vpt";
        QTest::newRow("windows: subfolder stays") << oldW << newW << "C:\\Old\\Sub\\c.vpt"
                                                  << "C:\\Old\\Sub\\c.vpt";
        QTest::newRow("windows: longer name stays") << oldW << newW << "C:\\Older\\d.vpt"
                                                    << "C:\\Older\\d.vpt";
        QTest::newRow("windows to linux") << "C:\\Tables"
                                          << "/home/pin/tables"
                                          << "C:\\Tables\\a.vpt"
                                          << "/home/pin/tables/a.vpt";
        QTest::newRow("windows to linux, final slash") << "C:\\Tables\\"
                                                       << "/home/pin/tables/"
                                                       << "C:\\Tables\\a b.vpt"
                                                       << "/home/pin/tables/a b.vpt";
        QTest::newRow("linux") << "/mnt/old"
                               << "/mnt/new"
                               << "/mnt/old/x.vpt"
                               << "/mnt/new/x.vpt";
        QTest::newRow("linux: case counts") << "/Old"
                                            << "/new"
                                            << "/old/x.vpt"
                                            << "/old/x.vpt";
        QTest::newRow("linux: subfolder stays") << "/mnt/old"
                                                << "/mnt/new"
                                                << "/mnt/old/sub/x.vpt"
                                                << "/mnt/old/sub/x.vpt";
        QTest::newRow("no folder stays") << "/mnt/old"
                                         << "/mnt/new"
                                         << "x.vpt"
                                         << "x.vpt";
    }
    void resetPathsMoves()
    {
        QFETCH(QString, existing);
        QFETCH(QString, newFolder);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), stored}});
        DbError error;
        const auto result = ResetPaths(*env.db, PathType::Table, existing, newFolder, &error);
        QVERIFY2(result, qPrintable(error.description));
        QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), expected);
        QCOMPARE(result->changed, stored == expected ? 0 : 1);
        QVERIFY(!result->catalogueEmpty);
    }

    void resetPathsCaseInsensitiveFileSystem()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("c:\\old\\b.vpt")}});
        const auto result = ResetPaths(*env.db, PathType::Table, QStringLiteral("C:\\Old"), QStringLiteral("D:\\New"),
                                       nullptr, Qt::CaseInsensitive);
        QVERIFY(result);
        QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), QStringLiteral("D:\\New\\b.vpt"));
    }

    // Each type moves its own column only; rows without a path are passed over.
    void resetPathsOneColumn_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("column");
        QTest::newRow("Table") << "Table"
                               << "FileName";
        QTest::newRow("Picture") << "Picture"
                                 << "ImageFile";
        QTest::newRow("Flyer") << "Flyer"
                               << "FlyerFile";
        QTest::newRow("Rules") << "Rules"
                               << "RulesFile";
    }
    void resetPathsOneColumn()
    {
        QFETCH(QString, tag);
        QFETCH(QString, column);
        const QStringList columns{QStringLiteral("FileName"), QStringLiteral("ImageFile"), QStringLiteral("FlyerFile"),
                                  QStringLiteral("RulesFile")};
        TestEnvironment env;
        QVariantMap all;
        for (const QString& c : columns)
            all.insert(c, QString(QStringLiteral("/old/") + c));
        const qint64 full = env.insertTable(all);
        const qint64 bare = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("no paths")}});
        const auto type = pathTypeFromTag(tag);
        QVERIFY(type);
        const auto result = ResetPaths(*env.db, *type, QStringLiteral("/old"), QStringLiteral("/new"), nullptr);
        QVERIFY(result);
        QCOMPARE(result->changed, 1);
        for (const QString& c : columns) {
            QCOMPARE(env.column(full, c).toString(),
                     QString((c == column ? QStringLiteral("/new/") : QStringLiteral("/old/")) + c));
            QVERIFY(env.column(bare, c).isNull());
        }
    }

    void resetPathsFailureRollsBack()
    {
        TestEnvironment env;
        const qint64 a = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/old/a.vpt")}});
        const qint64 b = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/old/b.vpt")}});
        QVERIFY(CatalogueSql::execute(*env.db,
                                      QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tables WHEN OLD.ID = %1 "
                                                     "BEGIN SELECT RAISE(ABORT, 'no moving today'); END")
                                          .arg(b)));
        DbError error;
        QVERIFY(!ResetPaths(*env.db, PathType::Table, QStringLiteral("/old"), QStringLiteral("/new"), &error));
        QVERIFY(error.description.contains(QLatin1String("no moving today")));
        QCOMPARE(env.column(a, QStringLiteral("FileName")).toString(), QStringLiteral("/old/a.vpt"));
        QVERIFY(!env.db->inTransaction());
    }

    void utilitiesMenuRules_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("paths");
        QTest::addColumn<bool>("size");
        QTest::newRow("screen shot, normal") << 0 << int(Qt::WindowNoState) << true << true;
        QTest::newRow("details page") << 3 << int(Qt::WindowNoState) << false << true;
        QTest::newRow("rules text, maximized") << 4 << int(Qt::WindowMaximized) << true << false;
        QTest::newRow("minimized") << 1 << int(Qt::WindowMinimized) << true << false;
        QTest::newRow("active flag only") << 2 << int(Qt::WindowActive) << true << true;
    }
    void utilitiesMenuRules()
    {
        QFETCH(int, page);
        QFETCH(int, state);
        QFETCH(bool, paths);
        QFETCH(bool, size);
        const auto a = utilitiesMenuAvailability(page, Qt::WindowStates(state));
        QCOMPARE(a.resetPaths, paths);
        QCOMPARE(a.resetFileDates, paths);
        QCOMPARE(a.restoreDefaultSize, size);
    }
};

LUDORA_TEST_MAIN(TestMaintenanceCommands)
#include "test_maintenancecommands.moc"
