/*
 * Runs TableScanner over folders built in a temporary environment and checks the rows it puts into
 * the Tables table, the signals it sends and the state it leaves behind. The free helpers write
 * sample table files, run a scan to its end through the event loop and read the rows back in a
 * form that two environments can share. Some tests carry on into updateFromTableFiles, feeding it
 * the scan's added IDs and the texts read ahead, and compare the result with a pass that reads the
 * files again. Others exercise the folder listings, the extension setting and the catalogue lookup
 * directly.
 */
#include "core/usersettings.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/catalogdates.h"
#include "catalogue/filesystem.h"
#include "catalogue/statements.h"
#include "maintenance/findtables.h"
#include "maintenance/listingsahead.h"
#include "maintenance/tablescan.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "vptinfo/bulkupdate.h"
#include "vptinfo/tableinforeadahead.h"
#include "support/testmain.h"
#include "test_crcsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace ludora;
using Outcome = TableScanner::Outcome;

namespace {

// Runs a scan of folder to its end; the outcome.
Outcome runScan(TableScanner& scan, const QString& folder)
{
    // The spy is connected before start() so that it records the signal whenever it comes. wait()
    // counts signals that arrive while it is waiting, so this relies on the scan finishing from
    // the event loop and not inside start().
    QSignalSpy done(&scan, &TableScanner::finished);
    scan.start(folder);
    if (!done.wait(20000))
        return Outcome::Failed;
    // The spy is new for every call, so first() is this run's outcome even when a test scans twice
    // with one scanner. A scan that takes longer than 20 seconds has already come back as Failed
    // above.
    return done.first().first().value<Outcome>();
}

// The FileName values in ID order, which the tests take as the order of insertion. A query that
// fails gives an empty list, the same as an empty catalogue.
QStringList storedPaths(test::TestEnvironment& env)
{
    QStringList out;
    const auto rows = CatalogueSql::query(*env.db, QStringLiteral("SELECT FileName FROM Tables ORDER BY ID"));
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        out << rows->value(r, 0).toString();
    return out;
}

// Writes table files of every sort the TableInfo pass meets under root.
void writeTableFiles(test::TestEnvironment& env)
{
    using test::TableFileWriter;
    // QVERIFY returns from this lambda, not from the function around it: a file that can't be
    // written fails the test, but the files after it are still written.
    const auto table = [&](const QString& name, const TableFileWriter& w) {
        QVERIFY(w.write(env.path(QStringLiteral("lib/") + name)));
    };
    // The spaces around the name, the apostrophe and the line break are the hard parts here: the
    // tests expect the name back as "Firepower", so the pass has to trim it.
    table(QStringLiteral("info.vpt"),
          TableFileWriter::typicalTable()
              .info(QStringLiteral("TableName"), QStringLiteral("  Firepower  "))
              .info(QStringLiteral("AuthorName"), QStringLiteral("Steve's"))
              .info(QStringLiteral("TableRules"), QStringLiteral("Hit\nthe targets"))
              .info(QStringLiteral("CompanyName"), QStringLiteral("Williams"))
              .info(QStringLiteral("CompanyYear"), QStringLiteral("1980")));
    // Text stored with eight-bit characters. Its accented letter has to come back intact, and the
    // folder and file names check a path with a space below the root.
    table(QStringLiteral("sub/eight bit.vpt"),
          TableFileWriter::typicalTable().info8Bit(QStringLiteral("TableName"), QStringLiteral("Caf\u00e9")));
    // A name of nothing but spaces counts as no name. This row is not among the changed ones, so
    // it keeps the name taken from its file.
    table(QStringLiteral("sub/blank.vpt"),
          TableFileWriter::typicalTable().info(QStringLiteral("TableName"), QStringLiteral("   ")));
    table(QStringLiteral("no info.vpt"), TableFileWriter::typicalTable());
    // Large enough to be checksummed by the overlapping reader, not read whole.
    table(QStringLiteral("sub/large.vpt"),
          TableFileWriter::typicalTable()
              .stream(QStringLiteral("GameStg/GameItem1"), QByteArray(int(4 << 20), '\x33'))
              .info(QStringLiteral("TableName"), QStringLiteral("Large")));
    // Half of a valid table, so reading starts on real content and then runs out. The file is
    // still catalogued, but it gives the pass nothing to change.
    const QByteArray whole =
        TableFileWriter::typicalTable().info(QStringLiteral("TableName"), QStringLiteral("Cut short")).bytes();
    env.writeFile(QStringLiteral("lib/truncated.vpt"), whole.left(whole.size() / 2));
    env.writeFile(QStringLiteral("lib/not compound.vpt"), test::notACompoundFile());
    env.writeFile(QStringLiteral("lib/empty.vpt"), QByteArray());
}

// The TableInfo columns and CRC of every row, by file name under lib/.
QMap<QString, QStringList> rowsByFile(test::TestEnvironment& env)
{
    // Both sides of a comparison come from different environments, so the key is the path below
    // lib/ and the ID stays out of the values. The first value is DisplayName and the last is CRC,
    // which is why callers use first() to check the name.
    QMap<QString, QStringList> out;
    const QString root = env.path(QStringLiteral("lib/"));
    const auto rows = CatalogueSql::query(
        *env.db,
        QStringLiteral(
            "SELECT ID, FileName, DisplayName, Author, RulesText, Version, Notes, Company, Year, CRC FROM Tables"));
    for (int r = 0; rows && r < rows->rowCount(); ++r) {
        QStringList values;
        // Columns 2 to 9 of the query, so ID and FileName are left out. NULL gets a mark of its
        // own because toString() would make it look like an empty text, and the comparisons must
        // tell the two apart.
        for (int c = 2; c < 10; ++c)
            values << (rows->value(r, c).isNull() ? QStringLiteral("<null>") : rows->value(r, c).toString());
        // Cuts off the root with its slash: a path ending in lib/sub/large.vpt becomes
        // "sub/large.vpt". It works for paths under lib/ and nowhere else, since the prefix is cut
        // by length without being compared.
        out.insert(rows->value(r, 1).toString().mid(root.size()), values);
    }
    return out;
}

// Puts the rows back as a scan that read no texts inserts them: the file's name
// and no TableInfo columns.
void forgetTableInfo(test::TestEnvironment& env)
{
    // DisplayName goes back to the file's base name while the seven text columns become NULL. CRC
    // is left alone because it comes from the scan and not from the TableInfo pass.
    const auto rows = CatalogueSql::query(*env.db, QStringLiteral("SELECT ID, FileName FROM Tables"));
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        QVERIFY(
            CatalogueSql::execute(*env.db,
                                  QStringLiteral("UPDATE Tables SET DisplayName = ?, Author = NULL, RulesText = NULL, "
                                                 "Version = NULL, Notes = NULL, Company = NULL, Year = NULL "
                                                 "WHERE ID = ?"),
                                  {FileSystem::GetBaseName(rows->value(r, 1).toString()), rows->value(r, 0)}));
}

// Scans lib and runs the TableInfo pass over the added rows, with the texts the
// scan read ahead or (from rows as a scan without them inserts them) reading
// every file; the rows by file name.
QMap<QString, QStringList> scanAndUpdate(bool readAhead, int* keptAhead)
{
    // Returned empty if the scan doesn't complete; *keptAhead is then untouched, so callers start
    // it at -1. Otherwise the map has one entry per table plus "changed".
    QMap<QString, QStringList> out;
    test::TestEnvironment env;
    writeTableFiles(env);
    TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
    // Batches of three make the eight files fill two batches and leave two rows over, so the IDs
    // and texts have to survive a commit in the middle of the scan.
    scan.setBatchLimits(3, 60000);
    if (runScan(scan, env.path(QStringLiteral("lib"))) != Outcome::Completed)
        return out;
    // The scan stores texts with its inserts, so without this step the second way would start from
    // finished rows and the comparison would prove nothing about reading the files.
    if (!readAhead)
        forgetTableInfo(env);
    // The two overloads differ in the texts handed over: the first call can use what the scan
    // kept, while the second has nothing but the IDs and must open the files.
    const int changed = readAhead
        ? updateFromTableFiles(env.ctx, scan.addedIds(), scan.tableInfoReadAhead(), {}, nullptr)
        : updateFromTableFiles(env.ctx, scan.addedIds(), {}, nullptr);
    out = rowsByFile(env);
    // The count travels in the same map, so one comparison of two maps also covers the number of
    // changed rows. No table may be named "changed" without an extension.
    out.insert(QStringLiteral("changed"), {QString::number(changed)});
    *keptAhead = 0;
    // Looks up every row by ID and path together, as an entry counts for the file it was read
    // from. This runs after the pass, so it also relies on the pass leaving the entries in place.
    const auto rows = CatalogueSql::query(*env.db, QStringLiteral("SELECT ID, FileName FROM Tables"));
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        if (scan.tableInfoReadAhead().find(rows->value(r, 0).toLongLong(), rows->value(r, 1).toString()))
            ++*keptAhead;
    return out;
}

} // namespace

// Each test builds its own TestEnvironment with its own files and catalogue, so the tests share no
// state and can be run alone or in another order.
class TestScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test. The locked file and closed folder tests need
    // permissions to bind this process, and they skip themselves where that still isn't so.
    void initTestCase() { test::dropFileOverrideCapabilities(); }

    // Which files a scan takes in.
    void qualification_data()
    {
        // The column names and types must match the QFETCH lines in qualification(), which runs
        // once for each row below. The file path is relative to the environment's root and its
        // folders are made as needed.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("extensions"); // the EXTENSIONS setting; empty: unset
        QTest::addColumn<bool>("added");
        QTest::newRow("lower case") << "Table.vpt"
                                    << "" << true;
        // The extension is compared without regard to case, and folders below the root are
        // searched too.
        QTest::newRow("upper case") << "sub/TABLE.VPT"
                                    << "" << true;
        // With the setting unset, .vpt is the one extension taken. The next two rows show that
        // naming .vpx in the setting adds it without losing .vpt.
        QTest::newRow("vpx by default") << "table.vpx"
                                        << "" << false;
        QTest::newRow("vpx when enabled") << "table.vpx"
                                          << ".vpt;.vpx" << true;
        QTest::newRow("vpt still when vpx enabled") << "a/table.VPT"
                                                    << ".vpt;.vpx" << true;
        // The name has to end in the extension; having .vpt somewhere inside is not enough.
        QTest::newRow("backup copy") << "table.vpt.bak"
                                     << "" << false;
        // A folder whose name starts with a dot is passed over with its content. The rows that
        // follow mark the limits of that rule: a dot further on in a folder's name does no harm,
        // and a file may start with a dot.
        QTest::newRow("dot folder") << ".hidden/a.vpt"
                                    << "" << false;
        QTest::newRow("two-dot folder") << "..x/a.vpt"
                                        << "" << false;
        QTest::newRow("folder with a dot inside") << "x.y/a.vpt"
                                                  << "" << true;
        QTest::newRow("hidden file") << ".a.vpt"
                                     << "" << true;
        // The name is matched without regard to case and at any depth, as the next row shows with
        // a folder in the middle of the path. The row after that shows that a file's own name is
        // not tested for it.
        QTest::newRow("recycler") << "Recycler/a.vpt"
                                  << "" << false;
        QTest::newRow("recycler deep") << "d/e/RECYCLER/f/a.vpt"
                                       << "" << false;
        QTest::newRow("word in the file name") << "my recycler.vpt"
                                               << "" << true;
        QTest::newRow("drive trash") << "disk/.Trash-1000/files/a.vpt"
                                     << "" << false;
        // The trash is recognised by its full place and not by its name, so the last row, with a
        // Trash folder elsewhere, is still searched.
        QTest::newRow("desktop trash") << "data/Trash/files/a.vpt"
                                       << "" << false;
        QTest::newRow("folder named like the trash elsewhere") << "old/Trash/a.vpt"
                                                               << "" << true;
    }
    void qualification()
    {
        QFETCH(QString, file);
        QFETCH(QString, extensions);
        QFETCH(bool, added);
        test::TestEnvironment env;
        // An empty column leaves the setting unwritten, which tests the default. The write has to
        // come before tableExtensions() reads the setting for the scanner.
        if (!extensions.isEmpty())
            env.settings->write(SettingKeys::Extensions, extensions);
        // The test's data folder holds the desktop trash ($XDG_DATA_HOME/Trash).
        const QString path = env.writeFile(file, "123456789");
        TableScanner scan(*env.db, env.clock.today(), tableExtensions(*env.settings));
        QCOMPARE(runScan(scan, env.root()), Outcome::Completed);
        // The stored path must equal the absolute path that writeFile() returned, so this also
        // checks that the scan neither shortens nor rewrites it.
        QCOMPARE(storedPaths(env), added ? QStringList{path} : QStringList{});
        QCOMPARE(scan.addedCount(), qint64(added ? 1 : 0));
    }

    void storesTheFiveColumns()
    {
        test::TestEnvironment env;
        const QString path = env.writeFile(QStringLiteral("tables/Bob's Table.vpt"), "123456789");
        // A time in whole seconds, so that the equality check after reading FileDate back doesn't
        // hang on fractions of a second.
        const QDateTime modified(QDate(2021, 7, 4), QTime(9, 8, 7));
        {
            QFile f(path);
            // setFileTime() needs an open file. Nothing is written through it, and the block
            // closes the file before the scan reads its time.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        env.writeFile(QStringLiteral("tables/empty.vpt"), QByteArray());
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        QSignalSpy added(&scan, &TableScanner::tableAdded);
        QCOMPARE(runScan(scan, env.path(QStringLiteral("tables"))), Outcome::Completed);
        QCOMPARE(added.size(), 2);

        // The path holds an apostrophe, so it is bound as a parameter; put into the SQL text it
        // would end the string early.
        const auto rows =
            CatalogueSql::query(*env.db, QStringLiteral("SELECT * FROM Tables WHERE FileName = ?"), {path});
        QVERIFY(rows && rows->rowCount() == 1);
        QCOMPARE(rows->value(0, QStringLiteral("DisplayName")).toString(), QStringLiteral("Bob's Table"));
        // CBF43926 is the well-known CRC-32 check value for the digits 1 to 9, so the expected
        // text doesn't depend on the program's own checksum code.
        QCOMPARE(rows->value(0, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
        QCOMPARE(fromCatalogueDate(rows->value(0, QStringLiteral("FileDate"))), std::optional(modified));
        // The date is the one the scanner was given, from the environment's clock, stored with
        // midnight as its time. Using the real date would make this fail on any other day.
        QCOMPARE(rows->value(0, QStringLiteral("DateAdded")).toString(), QStringLiteral("2024-03-15 00:00:00"));
        // Everything else keeps its default.
        QCOMPARE(rows->value(0, QStringLiteral("TimesPlayed")).toInt(), 0);
        QCOMPARE(rows->value(0, QStringLiteral("Favorite")).toInt(), 0);
        // Nine digits are not a table file, so there is no author to read, and the column must
        // stay NULL and not become an empty text.
        QVERIFY(rows->value(0, QStringLiteral("Author")).isNull());

        // The empty file is a row like the others, found by its base name. Its checksum is stored
        // as a single 0, not padded to eight digits.
        const auto empty =
            CatalogueSql::query(*env.db, QStringLiteral("SELECT CRC FROM Tables WHERE DisplayName = 'empty'"));
        QCOMPARE(empty->value(0, 0).toString(), QStringLiteral("0"));
    }

    // A file that is there but can't be opened still gets a row, with the same CRC text as an
    // empty file. That sets it apart from a file that has vanished, which gets no row.
    void unreadableFileIsAddedWithZero()
    {
        test::TestEnvironment env;
        const QString path = env.writeFile(QStringLiteral("t/locked.vpt"), "123456789");
        if (!test::makeUnreadable(path))
            QSKIP("this process can read every file");
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        QCOMPARE(runScan(scan, env.path(QStringLiteral("t"))), Outcome::Completed);
        const auto rows = CatalogueSql::query(*env.db, QStringLiteral("SELECT CRC FROM Tables"));
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->value(0, 0).toString(), QStringLiteral("0"));
    }

    // The tree has four folders on three levels: lib, then a and c, then a/b. The order of a and c
    // is left open, so the test pins down just the first path and the last.
    void breadthFirstOrderAndSecondScan()
    {
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        env.writeFile(QStringLiteral("lib/a/b/deep.vpt"), "3");
        env.writeFile(QStringLiteral("lib/a/mid.vpt"), "2");
        env.writeFile(QStringLiteral("lib/top.vpt"), "1");
        env.writeFile(QStringLiteral("lib/c/mid2.vpt"), "2b");
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        QSignalSpy searched(&scan, &TableScanner::folderStarted);
        QCOMPARE(runScan(scan, root), Outcome::Completed);
        const QStringList paths = storedPaths(env);
        QCOMPARE(paths.size(), 4);
        QCOMPARE(paths.first(), root + QStringLiteral("/top.vpt"));
        QCOMPARE(paths.last(), root + QStringLiteral("/a/b/deep.vpt"));
        // One folderStarted signal for each folder, the root included: lib, a, c and a/b.
        QCOMPARE(searched.size(), 4);
        QCOMPARE(scan.foldersSearched(), qint64(4));

        // Nothing new the second time; a copy elsewhere is new even with an equal CRC.
        QCOMPARE(runScan(scan, root), Outcome::Completed);
        // The scanner is used again, so the count has to start from zero with each run; otherwise
        // it would still be 4 here.
        QCOMPARE(scan.addedCount(), qint64(0));
        // The same bytes under a new path. A file is known by its path and not by its checksum, so
        // this becomes a fifth row.
        QFile::copy(root + QStringLiteral("/top.vpt"), root + QStringLiteral("/c/top.vpt"));
        QCOMPARE(runScan(scan, root), Outcome::Completed);
        QCOMPARE(scan.addedCount(), qint64(1));
        QCOMPARE(env.rowCount(), 5);
    }

    // Listed ahead on other threads or each in its turn, a walk meets the same
    // folders in the same order with the same files: here a tree wider than the
    // listings made ahead, its queue growing while they are under way.
    void listingsAheadKeepTheWalksOrder()
    {
        // The first arg() fills both places of %1, so i = 4 gives lib/f4/g1/t4.vpt. Each of the
        // 150 branches has two folders, one below the other.
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        for (int i = 0; i < 150; ++i)
            env.writeFile(QStringLiteral("lib/f%1/g%2/t%1.vpt").arg(i).arg(i % 3), "x");
        env.writeFile(QStringLiteral("lib/top.vpt"), "x");
        const FolderListingRules rules(QStringLiteral("*.*"), {QStringLiteral(".vpt")}, QString());
        // Walks the tree with the given number of threads and returns one line per folder: its
        // path and its candidates in the order listed. Comparing two such lists therefore checks
        // the folders, the files and the order of both.
        const auto walk = [&](int threads) {
            ListingsAhead listings(rules, threads);
            QStringList queue{root};
            QStringList seen;
            // The queue grows inside the loop, so it is walked by index and its size is read again
            // each time; iterators would be invalidated by append(). take() gets the whole queue,
            // which lets it see the folders that come after head.
            for (qsizetype head = 0; head < queue.size(); ++head) {
                const FolderListing listing = listings.take(queue, head);
                seen << queue[head] + QStringLiteral(": ") + listing.candidates.join(u',');
                for (const FolderListing::Subfolder& sub : listing.subfolders)
                    queue.append(sub.path);
            }
            return seen;
        };
        const QStringList inTurn = walk(0);
        // The root, 150 folders on the first level and 150 below them: 1 + 150 + 150 = 301. The
        // check keeps the comparison after it from passing on two walks that both stopped short.
        QCOMPARE(inTurn.size(), 301);
        QCOMPARE(walk(3), inTurn);
    }

    // An empty path must not turn into the current folder or the root of the drive: the scan
    // completes at once without starting a folder, although a table file exists in the
    // environment.
    void noFolderSearchesNothing()
    {
        test::TestEnvironment env;
        env.writeFile(QStringLiteral("a.vpt"), "1");
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        QSignalSpy searched(&scan, &TableScanner::folderStarted);
        QCOMPARE(runScan(scan, QString()), Outcome::Completed);
        QCOMPARE(searched.size(), 0);
        QCOMPARE(env.rowCount(), 0);
    }

    void linksToFoldersAreNotFollowedIntoLoops()
    {
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        env.writeFile(QStringLiteral("lib/a/t.vpt"), "1");
        // This link leads from lib/a back to lib. Followed, it would offer t.vpt again under ever
        // longer paths, so the single stored path shows that it was not entered.
        QVERIFY(QFile::link(root, root + QStringLiteral("/a/back-to-top")));
        // The link's name has the right extension but its target doesn't exist, so a match by name
        // alone would add a row for it.
        QVERIFY(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/dangling.vpt")));
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        QCOMPARE(runScan(scan, root), Outcome::Completed);
        QCOMPARE(storedPaths(env), QStringList{root + QStringLiteral("/a/t.vpt")});
    }

    void unsearchableFolderIsPassedOver()
    {
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        env.writeFile(QStringLiteral("lib/closed/x.vpt"), "1");
        env.writeFile(QStringLiteral("lib/open/y.vpt"), "2");
        QFile::setPermissions(root + QStringLiteral("/closed"), QFileDevice::Permissions());
        // Tries the closed folder first. If it can be listed in spite of its missing permissions,
        // the test can't show anything, so it skips.
        if (listFolder(root + QStringLiteral("/closed"),
                       FolderListingRules(QStringLiteral("*.*"), {}, desktopTrashFolder()))
                .searched) {
            // QSKIP leaves the function, so the permissions are restored before it. Without them
            // the folder's content could not be deleted later.
            QFile::setPermissions(root + QStringLiteral("/closed"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this process can read every folder");
        }
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        QCOMPARE(runScan(scan, root), Outcome::Completed);
        // A folder that can't be listed is no failure: the outcome is still Completed, and its
        // sibling is searched as usual.
        QCOMPARE(storedPaths(env), QStringList{root + QStringLiteral("/open/y.vpt")});
        QFile::setPermissions(root + QStringLiteral("/closed"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A file listed but gone before its checksum is passed over; the scan goes on
    // with the rest of that folder and every folder after it.
    void vanishedFileIsPassedOver()
    {
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        env.writeFile(QStringLiteral("lib/first.vpt"), "1");
        const QString doomed = env.writeFile(QStringLiteral("lib/a/gone.vpt"), "2");
        env.writeFile(QStringLiteral("lib/a/sub/later.vpt"), "3");
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        // The file goes after the folder was listed, just before its checksum.
        scan.setFileHook([doomed](const QString& path) {
            if (path == doomed)
                QFile::remove(doomed);
        });
        QSignalSpy skipped(&scan, &TableScanner::fileSkipped);
        QCOMPARE(runScan(scan, root), Outcome::Completed);
        // later.vpt lies below the folder of the vanished file, so its row shows that the
        // subfolders found in that listing were not dropped.
        QCOMPARE(storedPaths(env),
                 (QStringList{root + QStringLiteral("/first.vpt"), root + QStringLiteral("/a/sub/later.vpt")}));
        QCOMPARE(skipped.size(), 1);
        QCOMPARE(skipped.first().first().toString(), doomed);
        QCOMPARE(scan.addedCount(), qint64(2));
        // A completed scan leaves no folder queued and no transaction open, even when it passed
        // over a file on the way.
        QCOMPARE(scan.queue(), QStringList());
        QVERIFY(!env.db->inTransaction());
    }

    // An insert the catalogue refuses stops the scan: the rows before it stay
    // and the folders not searched stay queued.
    void refusedInsertStopsTheScan()
    {
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        env.writeFile(QStringLiteral("lib/first.vpt"), "1");
        env.writeFile(QStringLiteral("lib/a/refused.vpt"), "2");
        env.writeFile(QStringLiteral("lib/a/sub/later.vpt"), "3");
        // The trigger aborts the insert for this one file name and leaves the other inserts alone.
        // Its message has to reach scan.failure(), which is checked below.
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tables WHEN NEW.FileName "
                           "LIKE '%/refused.vpt' BEGIN SELECT RAISE(ABORT, 'refused here'); END")));
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        QCOMPARE(runScan(scan, root), Outcome::Failed);
        QCOMPARE(storedPaths(env), QStringList{root + QStringLiteral("/first.vpt")});
        // The folder in which the insert failed still heads the queue, as it was not finished. Its
        // subfolder is there too, because the folder had been listed before its file was inserted.
        QCOMPARE(scan.queue(), (QStringList{root + QStringLiteral("/a"), root + QStringLiteral("/a/sub")}));
        QVERIFY2(scan.failure().contains(QLatin1String("refused here")), qPrintable(scan.failure()));
        QCOMPARE(scan.addedCount(), qint64(1));
        // The row before the failure is kept, so the scan has to close its open transaction itself
        // before it reports the failure.
        QVERIFY(!env.db->inTransaction());
    }

    // The IDs the scan hands to the TableInfo pass: its own rows, no older one.
    void addedIdsAreTheRowsThisScanAdded()
    {
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        const QString old = env.writeFile(QStringLiteral("lib/old.vpt"), "0");
        // This row already names old.vpt, so the scan meets the file but adds nothing for it, and
        // its ID must not be handed on.
        const qint64 oldId = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Old")}, {QStringLiteral("FileName"), old}});
        for (int i = 0; i < 5; ++i)
            env.writeFile(QStringLiteral("lib/d%1/t%1.vpt").arg(i), QByteArray::number(i));
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        // Five new files in batches of two make two full batches and one row over, so the IDs have
        // to be collected across commits.
        scan.setBatchLimits(2, 60000);
        QCOMPARE(runScan(scan, root), Outcome::Completed);
        QList<qint64> expected;
        // Every ID but the old one, in ascending order. The callback returns true to be given the
        // next row.
        CatalogueSql::forEachRow(*env.db, QStringLiteral("SELECT ID FROM Tables WHERE ID <> ? ORDER BY ID"), {oldId},
                                 [&](const CatalogueRow& q) {
                                     expected << q.value(0).toLongLong();
                                     return true;
                                 });
        QCOMPARE(expected.size(), 5);
        // The lists are compared in order, so addedIds() has to give the IDs in ascending order as
        // well.
        QCOMPARE(scan.addedIds(), expected);
        QCOMPARE(scan.addedCount(), qint64(5));
    }

    // The scan reads the TableInfo texts of its small new files from the bytes it
    // checksummed; the pass that takes them gives the rows that reading every
    // file again gives, for tables with and without texts, damaged and large ones.
    void readAheadTextsGiveTheRowsTheFilesGive()
    {
        // Start values that no count can give, so a scan that ended early can't pass for one that
        // kept nothing.
        int keptAhead = -1;
        int keptWithout = -1;
        const QMap<QString, QStringList> ahead = scanAndUpdate(true, &keptAhead);
        const QMap<QString, QStringList> reread = scanAndUpdate(false, &keptWithout);
        QCOMPARE(ahead.size(), 9); // eight tables and the count of changed rows
        // Covers the eight columns of every table and the changed count at once. Two empty maps
        // would be equal too, which is why the size is checked first.
        QCOMPARE(ahead, reread);
        QCOMPARE(ahead.value(QStringLiteral("info.vpt")).first(), QStringLiteral("Firepower"));
        QCOMPARE(ahead.value(QStringLiteral("sub/eight bit.vpt")).first(), QStringLiteral("Caf\u00e9"));
        QCOMPARE(ahead.value(QStringLiteral("sub/large.vpt")).first(), QStringLiteral("Large"));
        // The table with full texts, the eight-bit one and the large one. The blank, missing and
        // damaged ones change nothing, and texts already stored at the insert still count as
        // changes.
        QCOMPARE(ahead.value(QStringLiteral("changed")), QStringList{QStringLiteral("3")});
        // Every small file that was read whole; not the large or the empty one.
        QCOMPARE(keptAhead, 6);
    }

    // A new file read whole gets its TableInfo texts with its insert, as the
    // pass would copy them; the pass then reads only the other rows' files and
    // still counts every row in its progress.
    void newRowsHoldTheirTextsFromTheInsert()
    {
        // The reference rows come from the way that reads every file again, so they don't depend
        // on the texts stored at the insert that this test checks.
        int kept = -1;
        const QMap<QString, QStringList> expected = scanAndUpdate(false, &kept);
        test::TestEnvironment env;
        writeTableFiles(env);
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        scan.setBatchLimits(3, 60000);
        QCOMPARE(runScan(scan, env.path(QStringLiteral("lib"))), Outcome::Completed);
        QMap<QString, QStringList> afterScan = rowsByFile(env);
        // Only the large file, checksummed without being read whole, still has its file's name.
        QCOMPARE(afterScan.value(QStringLiteral("sub/large.vpt")).first(), QStringLiteral("large"));
        // The large row still waits for the pass, and "changed" is no table, so both are taken out
        // before the rest is compared in full.
        afterScan.remove(QStringLiteral("sub/large.vpt"));
        QMap<QString, QStringList> others = expected;
        others.remove(QStringLiteral("changed"));
        others.remove(QStringLiteral("sub/large.vpt"));
        QCOMPARE(afterScan, others);

        // The small files are not read again: emptied now, they change nothing.
        // A row that names another file since the scan is read from that file.
        for (const QString& name : {QStringLiteral("info.vpt"), QStringLiteral("sub/eight bit.vpt")})
            env.writeFile(QStringLiteral("lib/") + name, QByteArray());
        // Written after the scan, so the scan can't have kept any texts for it.
        QVERIFY(test::TableFileWriter::typicalTable()
                    .info(QStringLiteral("TableName"), QStringLiteral("Moved"))
                    .write(env.path(QStringLiteral("lib/moved.vpt"))));
        // The row keeps its ID but names another file. Texts are looked up by ID and path
        // together, so the ones kept for "no info.vpt" no longer fit and the pass must read
        // moved.vpt.
        QVERIFY(CatalogueSql::execute(
            *env.db, QStringLiteral("UPDATE Tables SET FileName = ? WHERE FileName = ?"),
            {env.path(QStringLiteral("lib/moved.vpt")), env.path(QStringLiteral("lib/no info.vpt"))}));
        QList<QPair<int, int>> calls;
        const int changed = updateFromTableFiles(
            env.ctx, scan.addedIds(), scan.tableInfoReadAhead(),
            [&](int done, int total) { calls << qMakePair(done, total); }, nullptr);
        // info, eight bit (at the insert), large and the moved row.
        QCOMPARE(changed, 4);
        const QMap<QString, QStringList> rows = rowsByFile(env);
        // The file is empty by now, so these texts can only still be here because the pass did not
        // read it again. The same holds for the eight-bit one.
        QCOMPARE(rows.value(QStringLiteral("info.vpt")), expected.value(QStringLiteral("info.vpt")));
        QCOMPARE(rows.value(QStringLiteral("sub/eight bit.vpt")), expected.value(QStringLiteral("sub/eight bit.vpt")));
        QCOMPARE(rows.value(QStringLiteral("sub/large.vpt")).first(), QStringLiteral("Large"));
        QCOMPARE(rows.value(QStringLiteral("moved.vpt")).first(), QStringLiteral("Moved"));
        // One call before the first row and one after each of the eight, from (0, 8) to (8, 8).
        // Rows whose texts were already stored are counted like the others, so the progress has no
        // gaps.
        QCOMPARE(calls.size(), 9);
        for (int i = 0; i < calls.size(); ++i)
            QCOMPARE(calls[i], qMakePair(i, 8));
    }

    void cancelStopsAfterTheCurrentFile()
    {
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        for (int i = 0; i < 30; ++i)
            env.writeFile(QStringLiteral("lib/f%1/t%1.vpt").arg(i), QByteArray::number(i));
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        // Cancels from within the signal for the first new row, while 29 files still wait in other
        // folders.
        connect(&scan, &TableScanner::tableAdded, this, [&] { scan.cancel(); });
        QCOMPARE(runScan(scan, root), Outcome::Cancelled);
        QCOMPARE(scan.addedCount(), qint64(1));
        // The row added before the cancel is kept, and the transaction it was in has been closed.
        QCOMPARE(env.rowCount(), 1);
        QVERIFY(!env.db->inTransaction());
    }

    // Seven files with batches of three give two commits while the scan runs and a last one at its
    // end for the single row left over.
    void batchesCommitAsTheyFill()
    {
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        for (int i = 0; i < 7; ++i)
            env.writeFile(QStringLiteral("lib/t%1.vpt").arg(i), QByteArray::number(i));
        // A second connection sees only committed rows.
        CatalogueDatabase other;
        QVERIFY(other.open(env.path(QStringLiteral("pinball.mdb"))));
        TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
        scan.setBatchLimits(3, 60000);
        QList<int> seen;
        // At each new row, asks the second connection how many rows it can see, which is the
        // number committed up to that moment.
        connect(&scan, &TableScanner::tableAdded, this, [&] {
            seen << CatalogueSql::query(other, QStringLiteral("SELECT count(*) FROM Tables"))->value(0, 0).toInt();
        });
        QCOMPARE(runScan(scan, root), Outcome::Completed);
        // The third signal already sees 3, so the commit comes before the signal for the row that
        // fills the batch. The seventh still sees 6, as its batch isn't full; the end of the scan
        // commits it, which makes 7 below.
        QCOMPARE(seen, (QList<int>{0, 0, 3, 3, 3, 6, 6}));
        QCOMPARE(CatalogueSql::query(other, QStringLiteral("SELECT count(*) FROM Tables"))->value(0, 0).toInt(), 7);
    }

    // Turning .vpx off writes ".vpt" and does not remove the setting, so afterwards the list is
    // stated and no longer the default.
    void vpxSetting()
    {
        test::TestEnvironment env;
        QVERIFY(!vpxScanEnabled(*env.settings));
        QCOMPARE(tableExtensions(*env.settings), QStringList{QStringLiteral(".vpt")});
        setVpxScanEnabled(*env.settings, true);
        QVERIFY(vpxScanEnabled(*env.settings));
        QCOMPARE(env.settings->read(SettingKeys::Extensions), QStringLiteral(".vpt;.vpx"));
        setVpxScanEnabled(*env.settings, false);
        QCOMPARE(env.settings->read(SettingKeys::Extensions), QStringLiteral(".vpt"));
        // A list typed by hand: the comma works as a separator like the semicolon, "VPT" gets its
        // dot and small letters, and "*.fpt" loses its star.
        env.settings->write(SettingKeys::Extensions, QStringLiteral("VPT, *.fpt"));
        QCOMPARE(tableExtensions(*env.settings), (QStringList{QStringLiteral(".vpt"), QStringLiteral(".fpt")}));
    }

    // The lookup must match the whole path with its case. A path differing in one capital and the
    // part before the apostrophe both give a definite false, which is not the same as an empty
    // optional.
    void fileInCatalogueComparesExactly()
    {
        test::TestEnvironment env;
        env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/Bob's.vpt")}});
        QCOMPARE(statements::isFileCatalogued(*env.db, QStringLiteral("/t/Bob's.vpt")), std::optional(true));
        QCOMPARE(statements::isFileCatalogued(*env.db, QStringLiteral("/t/bob's.vpt")), std::optional(false));
        QCOMPARE(statements::isFileCatalogued(*env.db, QStringLiteral("/t/Bob")), std::optional(false));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that the build lacks the meta-object through which Qt Test finds the slots.
LUDORA_TEST_MAIN(TestScan)
#include "test_scan.moc"
