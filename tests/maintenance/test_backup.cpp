#include "catalogue/cataloguedatabase.h"
#include "maintenance/backup.h"
#include "maintenance/ui/maintenancemenu.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <atomic>
#include <thread>

using namespace ludora;
using namespace ludora::test;

namespace {

// Opens a backup as a catalogue of its own and gives back its display names, or
// fails the test when it is not a sound catalogue.
QStringList namesIn(const QString& file, bool* ok)
{
    *ok = false;
    CatalogueDatabase copy(QStringLiteral("copy-") + QUuid::createUuid().toString());
    DbError error;
    if (!copy.open(file, &error)) {
        qWarning() << "backup does not open:" << error.description;
        return {};
    }
    const auto check = copy.query(QStringLiteral("PRAGMA integrity_check"));
    if (!check || check->value(0, 0).toString() != QLatin1String("ok")) {
        qWarning() << "backup is damaged";
        return {};
    }
    const auto rows = copy.query(QStringLiteral("SELECT DisplayName FROM Tables ORDER BY ID"));
    QStringList names;
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        names << rows->value(r, 0).toString();
    *ok = rows.has_value();
    return names;
}

QStringList leftovers(const TestEnvironment& env)
{
    return QDir(env.root()).entryList({QStringLiteral("*.tmp")}, QDir::Files);
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupTwiceReplacesTheFirstCopy()
    {
        TestEnvironment env;
        FakeMainWindow main;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")}});
        env.prompts.answerMessage(PromptAnswer::Ok);
        backupDataCommand(env.ctx, main);

        const QString bu = env.path(QStringLiteral("pinball.BU"));
        QCOMPARE(env.prompts.count(), 1);
        const auto& done = env.prompts.last();
        QCOMPARE(done.text, QStringLiteral("Database copied to:") + env.root() + QStringLiteral("/pinball.BU\r\nRename to ")
                                + env.root() + QStringLiteral("/pinball.mdb WHILE LUDORA IS NOT RUNNING to restore."));
        QCOMPARE(done.title, main.caption());
        QCOMPARE(done.icon, PromptIcon::Information);
        QCOMPARE(done.buttons, PromptButtons::Ok);
        bool ok = false;
        QCOMPARE(namesIn(bu, &ok), QStringList{QStringLiteral("Firepower")});
        QVERIFY(ok);

        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gorgar")}});
        env.prompts.answerMessage(PromptAnswer::Ok);
        backupDataCommand(env.ctx, main);
        QCOMPARE(env.prompts.count(), 2);
        QCOMPARE(env.prompts.last().icon, PromptIcon::Information);
        QCOMPARE(namesIn(bu, &ok), (QStringList{QStringLiteral("Firepower"), QStringLiteral("Gorgar")}));
        QVERIFY(ok);
        QVERIFY(leftovers(env).isEmpty());
        QCOMPARE(main.goClicks, 0);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // A backup the engine cannot take leaves the last good copy exactly as it was.
    void failedBackupKeepsTheLastGoodOne()
    {
        TestEnvironment env;
        FakeMainWindow main;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")}});
        const QString bu = env.path(QStringLiteral("pinball.BU"));
        QVERIFY(backupCatalogue(*env.db, bu, nullptr));
        QFile f(bu);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        f.close();

        // The engine takes no snapshot inside an open transaction.
        QVERIFY(env.db->beginTransaction());
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gorgar")}});
        env.prompts.answerMessage(PromptAnswer::Ok);
        backupDataCommand(env.ctx, main);
        QVERIFY(env.db->rollback());

        QCOMPARE(env.prompts.count(), 1);
        QCOMPARE(env.prompts.last().icon, PromptIcon::Critical);
        QCOMPARE(env.prompts.last().title, main.caption());
        QVERIFY(!env.prompts.last().text.isEmpty());
        QVERIFY(!env.prompts.last().text.startsWith(QLatin1String("Database copied")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), good);
        QVERIFY(leftovers(env).isEmpty());
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void backupOntoAFolderFails()
    {
        TestEnvironment env;
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("pinball.BU"))));
        DbError error;
        QVERIFY(!backupCatalogue(*env.db, env.path(QStringLiteral("pinball.BU")), &error));
        QVERIFY(!error.description.isEmpty());
        QVERIFY(leftovers(env).isEmpty());
    }

    // Another copy of the program holds a transaction open: the backup has what was
    // committed and nothing of what was not.
    void backupSkipsAnotherConnectionsOpenTransaction()
    {
        TestEnvironment env;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("committed")}});
        CatalogueDatabase other(QStringLiteral("other-") + QUuid::createUuid().toString());
        QVERIFY(other.open(env.path(QStringLiteral("pinball.mdb"))));
        QVERIFY(other.beginTransaction());
        QVERIFY(other.execute(QStringLiteral("INSERT INTO Tables (DisplayName) VALUES ('pending')")));

        const QString bu = env.path(QStringLiteral("pinball.BU"));
        DbError error;
        QVERIFY2(backupCatalogue(*env.db, bu, &error), qPrintable(error.description));
        QVERIFY(other.commit());
        bool ok = false;
        QCOMPARE(namesIn(bu, &ok), QStringList{QStringLiteral("committed")});
        QVERIFY(ok);
    }

    // A backup taken while another connection keeps committing rows is a sound
    // catalogue holding every row committed before it began, without gaps.
    void backupWhileAnotherConnectionWrites()
    {
        TestEnvironment env;
        const QString file = env.path(QStringLiteral("pinball.mdb"));
        std::atomic<int> committed{0};
        std::atomic<bool> stop{false};
        std::atomic<bool> failed{false};
        std::thread writer([&] {
            CatalogueDatabase db(QStringLiteral("writer-") + QUuid::createUuid().toString());
            if (!db.open(file)) {
                failed = true;
                return;
            }
            for (int i = 1; !stop && i < 200000; ++i) {
                Transaction tx(db);
                for (int k = 0; k < 5; ++k)
                    db.execute(QStringLiteral("INSERT INTO Tables (DisplayName) VALUES (?)"), {QString::number(i)});
                if (!tx.commit()) {
                    failed = true;
                    return;
                }
                committed = i;
            }
        });
        while (committed < 50 && !failed)
            std::this_thread::yield();
        const int before = committed;
        const QString bu = env.path(QStringLiteral("pinball.BU"));
        DbError error;
        const bool done = backupCatalogue(*env.db, bu, &error);
        stop = true;
        writer.join();
        QVERIFY(!failed);
        QVERIFY2(done, qPrintable(error.description));

        bool ok = false;
        const QStringList names = namesIn(bu, &ok);
        QVERIFY(ok);
        QVERIFY2(names.size() >= before * 5, qPrintable(QString::number(names.size())));
        QCOMPARE(names.size() % 5, 0);   // whole transactions only
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(names[i], QString::number(i / 5 + 1));
    }
};

LUDORA_TEST_MAIN(TestBackup)
#include "test_backup.moc"
