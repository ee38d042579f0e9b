// Every part of the program that takes a stored path apart splits it the same
// way: a path holding "/" only at "/" (a Linux name may hold a "\"), one written
// on Windows at "\" (and "/" after a drive letter), a bare name nowhere.

#include "catalogue/filesystem.h"
#include "catalogue/pathparts.h"
#include "launch/pinsubs.h"
#include "maintenance/resetpaths.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vps/vpsnames.h"

using namespace ludora;
using namespace ludora::test;

class TestPathParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCallerSplitsAlike_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base"); // the name without a table file's ending
        QTest::newRow("linux") << "/home/pin/t/a b.vpt"
                               << "/home/pin/t/"
                               << "a b.vpt"
                               << "a b";
        QTest::newRow("linux name with a backslash") << "/home/u/pics/AC\\DC (Premier 2012).vpx"
                                                     << "/home/u/pics/"
                                                     << "AC\\DC (Premier 2012).vpx"
                                                     << "AC\\DC (Premier 2012)";
        QTest::newRow("linux folder with a backslash") << "/mnt/win\\old/x.vpt"
                                                       << "/mnt/win\\old/"
                                                       << "x.vpt"
                                                       << "x";
        QTest::newRow("drive letter") << "C:\\Tables\\Funhouse.vpt"
                                      << "C:\\Tables\\"
                                      << "Funhouse.vpt"
                                      << "Funhouse";
        QTest::newRow("drive letter and slashes") << "C:/Tables\\x/a.vpt"
                                                  << "C:/Tables\\x/"
                                                  << "a.vpt"
                                                  << "a";
        QTest::newRow("drive letter, mixed, last wins") << "C:\\x/y\\z.vpt"
                                                        << "C:\\x/y\\"
                                                        << "z.vpt"
                                                        << "z";
        QTest::newRow("windows, no drive") << "\\\\server\\t\\a.vpt"
                                           << "\\\\server\\t\\"
                                           << "a.vpt"
                                           << "a";
        QTest::newRow("no separator") << "Firepower.vpt"
                                      << ""
                                      << "Firepower.vpt"
                                      << "Firepower";
        QTest::newRow("top folder") << "/Attack.vpx"
                                    << "/"
                                    << "Attack.vpx"
                                    << "Attack";
        QTest::newRow("dotted folder") << "/t/v1.2/Flash.vpx"
                                       << "/t/v1.2/"
                                       << "Flash.vpx"
                                       << "Flash";
        QTest::newRow("trailing separator") << "/home/u/Tables/"
                                            << "/home/u/Tables/"
                                            << ""
                                            << "";
        QTest::newRow("trailing windows separator") << "C:\\Tables\\"
                                                    << "C:\\Tables\\"
                                                    << ""
                                                    << "";
        QTest::newRow("blank") << "   "
                               << ""
                               << ""
                               << "";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void everyCallerSplitsAlike()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, base);

        // The helper itself, and the file system's name of a path.
        QCOMPARE(pathFolderPart(path), folder);
        QCOMPARE(pathNamePart(path), name);
        QCOMPARE(FileSystem::GetFileName(path), name);

        // The VPS matcher's name of a table file.
        QCOMPARE(vpsFileBaseName(path), base);

        // The launcher: the folder the simulator starts in, the name in its titles.
        QCOMPARE(tableFolder(path), folder);
        if (name.endsWith(QLatin1String(".vpt")) || name.endsWith(QLatin1String(".vpx")))
            QCOMPARE(tableBaseName(path), base);

        // Reset Paths moves the file of a path that lies in the folder and keeps its name.
        if (!folder.isEmpty()) {
            TestEnvironment env;
            const qint64 id = env.insertTable({{QStringLiteral("FileName"), path}});
            DbError error;
            const auto moved = ResetPaths(*env.db, PathType::Table, folder, QStringLiteral("/new"), &error);
            QVERIFY2(moved, qPrintable(error.description));
            QCOMPARE(moved->changed, 1);
            QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), QStringLiteral("/new/") + name);
        }
    }
};

LUDORA_TEST_MAIN(TestPathParts)
#include "test_pathparts.moc"
