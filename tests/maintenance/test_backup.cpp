#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "maintenance/backup.h"
#include "maintenance/ui/maintenancemenu.h"
#include "support/filesizelimit.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ludora;
using namespace ludora::test;

namespace {

// Opens a backup as a catalogue of its own and gives back its display names, or
// fails the test when it is not a sound catalogue.
QStringList namesIn(const QString& file, bool* ok)
{
    *ok = false;
    CatalogueDatabase copy;
    DbError error;
    if (!copy.open(file, &error)) {
        qWarning() << "backup does not open:" << error.description;
        return {};
    }
    const auto check = CatalogueSql::query(copy, QStringLiteral("PRAGMA integrity_check"));
    if (!check || check->value(0, 0).toString() != QLatin1String("ok")) {
        qWarning() << "backup is damaged";
        return {};
    }
    const auto rows = CatalogueSql::query(copy, QStringLiteral("SELECT DisplayName FROM Tables ORDER BY ID"));
    QStringList names;
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        names << rows->value(r, 0).toString();
    *ok = rows.has_value();
    return names;
}

QStringList leftovers(const TestEnvironment& env)
{
    return QDir(env.root()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")}, QDir::Files);
}

// Another process holding the engine's write lock on a file, as another copy
// of the program does while its backup writes: the child takes the lock and
// becomes `cat`, which waits for its input to close. The lock is held once the
// child has started.
class LockHolder {
public:
    explicit LockHolder(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        m_process.setProgram(QStringLiteral("/bin/cat"));
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([native] {
            const int fd = ::open(native.constData(), O_RDWR);
            struct flock lock { };
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 0x40000000;
            lock.l_len = 1;
            if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0)
                ::_exit(3);
        });
        m_process.start();
        m_ok = m_process.waitForStarted();
    }
    ~LockHolder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    bool ok() const { return m_ok && m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    bool m_ok = false;
};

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
        QCOMPARE(done.text,
                 QStringLiteral("Database copied to:") + env.root() + QStringLiteral("/pinball.BU\r\nRename to ")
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

    // A backup that runs out of room part way leaves neither its temporary copy
    // nor the engine's journal beside it; the last good copy stays.
    void fullDiskLeavesNothingBehind_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("at once") << 1;
        QTest::newRow("after 8 KB") << 8 * 1024;
        QTest::newRow("after 64 KB") << 64 * 1024;
        QTest::newRow("after 256 KB") << 256 * 1024;
    }
    void fullDiskLeavesNothingBehind()
    {
        QFETCH(int, room);
        TestEnvironment env;
        QVERIFY(env.db->beginTransaction());
        for (int i = 0; i < 3000; ++i)
            env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Table %1").arg(i)},
                             {QStringLiteral("Notes"), QString(200, QLatin1Char('n'))}});
        QVERIFY(env.db->commit());
        const QString bu = env.writeFile(QStringLiteral("pinball.BU"), "the last good copy");
        DbError error;
        bool done = true;
        {
            FileSizeLimit limit(rlim_t(room + 0));
            QVERIFY(limit.ok());
            done = backupCatalogue(*env.db, bu, &error);
        }
        QVERIFY(!done);
        QVERIFY(!error.description.isEmpty());
        QCOMPARE(leftovers(env), QStringList());
        QFile f(bu);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the last good copy"));
    }

    // What a backup killed part way left is removed by the next one: our own
    // temporaries and journals, never another file, nor the one another copy
    // of the program is writing at that moment.
    void nextBackupSweepsWhatAKilledOneLeft()
    {
        TestEnvironment env;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")}});
        const QString hex = QStringLiteral("0123456789abcdef0123456789abcdef");
        const QStringList stale{
            env.writeFile(QStringLiteral("pinball.BU.") + hex + QStringLiteral(".tmp"), "half a copy"),
            env.writeFile(QStringLiteral("pinball.BU.") + hex + QStringLiteral(".tmp-journal"), "its journal"),
            env.writeFile(QStringLiteral("pinball.BU.fedcba9876543210fedcba9876543210.tmp-journal"), "a lone journal"),
        };
        const QStringList others{
            env.writeFile(QStringLiteral("pinball.BU.notes.tmp"), "the user's"),
            env.writeFile(QStringLiteral("other.BU.") + hex + QStringLiteral(".tmp"), "another name"),
            env.writeFile(QStringLiteral("pinball.BU.") + hex + QStringLiteral(".tmp.old"), "not ours"),
        };
        // A FIFO of our name is swept, without waiting for a writer.
        const QString fifo = env.path(QStringLiteral("pinball.BU.22222222222222222222222222222222.tmp"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString busy =
            env.writeFile(QStringLiteral("pinball.BU.11111111111111111111111111111111.tmp"), "being written");
        const QString busyJournal =
            env.writeFile(QStringLiteral("pinball.BU.11111111111111111111111111111111.tmp-journal"), "x");
        LockHolder holder(busy);
        QVERIFY(holder.ok());

        DbError error;
        QVERIFY2(backupCatalogue(*env.db, env.path(QStringLiteral("pinball.BU")), &error),
                 qPrintable(error.description));
        for (const QString& path : stale + QStringList{fifo})
            QVERIFY2(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink(), qPrintable(path));
        for (const QString& path : others + QStringList{busy, busyJournal})
            QVERIFY2(QFile::exists(path), qPrintable(path));
        bool ok = false;
        QCOMPARE(namesIn(env.path(QStringLiteral("pinball.BU")), &ok), QStringList{QStringLiteral("Firepower")});
        QVERIFY(ok);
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
        CatalogueDatabase other;
        QVERIFY(other.open(env.path(QStringLiteral("pinball.mdb"))));
        QVERIFY(other.beginTransaction());
        QVERIFY(CatalogueSql::execute(other, QStringLiteral("INSERT INTO Tables (DisplayName) VALUES ('pending')")));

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
            CatalogueDatabase db;
            if (!db.open(file)) {
                failed = true;
                return;
            }
            for (int i = 1; !stop && i < 200000; ++i) {
                Transaction tx(db);
                for (int k = 0; k < 5; ++k)
                    CatalogueSql::execute(db, QStringLiteral("INSERT INTO Tables (DisplayName) VALUES (?)"),
                                          {QString::number(i)});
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
        QCOMPARE(names.size() % 5, 0); // whole transactions only
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(names[i], QString::number(i / 5 + 1));
    }
};

LUDORA_TEST_MAIN(TestBackup)
#include "test_backup.moc"
