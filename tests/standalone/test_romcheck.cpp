// ROM zips: sound, truncated, with a member whose data fails its CRC, not a zip;
// and which zip the simulator would load, in the PinMAME folders' order.

#include "standalone/romcheck.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using namespace ludora;

Q_DECLARE_METATYPE(ludora::RomState)

namespace {

const QByteArray kRomData = QByteArray("ROM-IMAGE-").repeated(400);

// A zip written by libzip, its members stored (not compressed) so a test can
// change a member's data in place.
bool writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& members)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto& [name, data] : members) {
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE);
        if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

bool rewrite(const QString& path, const std::function<void(QByteArray&)>& change)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    f.close();
    change(bytes);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TestRomCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zips_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("sound");
        QTest::newRow("sound") << QString() << true;
        QTest::newRow("bad member CRC") << QStringLiteral("crc") << false;
        QTest::newRow("truncated") << QStringLiteral("truncate") << false;
        QTest::newRow("not a zip") << QStringLiteral("text") << false;
        QTest::newRow("empty file") << QStringLiteral("empty") << false;
        QTest::newRow("a folder") << QStringLiteral("folder") << false;
    }

    void zips()
    {
        QFETCH(QString, damage);
        QFETCH(bool, sound);
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("mm_109c.zip"));
        QVERIFY(writeZip(zip, {{"mm_109c.u1", kRomData}, {"mm_109c.u2", kRomData.left(999)}}));
        if (damage == QLatin1String("crc"))
            QVERIFY(rewrite(zip, [](QByteArray& b) {
                const qsizetype at = b.indexOf(kRomData.left(20));
                QVERIFY(at > 0);
                b[at + 100] = 'X'; // the member's data, not its header
            }));
        else if (damage == QLatin1String("truncate"))
            QVERIFY(rewrite(zip, [](QByteArray& b) { b.truncate(b.size() / 2); }));
        else if (damage == QLatin1String("text"))
            QVERIFY(rewrite(zip, [](QByteArray& b) { b = "this is not a zip file\n"; }));
        else if (damage == QLatin1String("empty"))
            QVERIFY(rewrite(zip, [](QByteArray& b) { b.clear(); }));
        else if (damage == QLatin1String("folder")) {
            QVERIFY(QFile::remove(zip));
            QVERIFY(QDir().mkpath(zip));
        }
        const ZipVerdict v = checkZip(zip);
        QCOMPARE(v.sound, sound);
        QCOMPARE(v.problem.isEmpty(), sound);
    }

    // Folders: the table's pinmame/ then the user's; what is in each ("sound",
    // "damaged", "" nothing); the state and the folder the zip was taken from.
    void lookupOrder_data()
    {
        QTest::addColumn<QString>("inTable");
        QTest::addColumn<QString>("inHome");
        QTest::addColumn<RomState>("state");
        QTest::addColumn<QString>("from"); // "table", "home", ""
        QTest::newRow("beside the table")
            << QStringLiteral("sound") << QString() << RomState::Found << QStringLiteral("table");
        QTest::newRow("in ~/.pinmame") << QString() << QStringLiteral("sound") << RomState::Found
                                       << QStringLiteral("home");
        QTest::newRow("both: the table's first")
            << QStringLiteral("sound") << QStringLiteral("sound") << RomState::Found << QStringLiteral("table");
        QTest::newRow("a damaged one first hides the sound one")
            << QStringLiteral("damaged") << QStringLiteral("sound") << RomState::Damaged << QStringLiteral("table");
        QTest::newRow("damaged in ~/.pinmame")
            << QString() << QStringLiteral("damaged") << RomState::Damaged << QStringLiteral("home");
        QTest::newRow("nowhere") << QString() << QString() << RomState::Missing << QString();
    }

    void lookupOrder()
    {
        QFETCH(QString, inTable);
        QFETCH(QString, inHome);
        QFETCH(RomState, state);
        QFETCH(QString, from);
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("Tables/MM/pinmame"));
        const QString home = dir.filePath(QStringLiteral("home/.pinmame"));
        QVERIFY(QDir().mkpath(table) && QDir().mkpath(home));
        const auto put = [](const QString& folder, const QString& what) {
            if (what.isEmpty())
                return;
            const QString zip = folder + QStringLiteral("/roms/mm_109c.zip");
            QVERIFY(writeZip(zip, {{"a", kRomData}}));
            if (what == QLatin1String("damaged"))
                QVERIFY(rewrite(zip, [](QByteArray& b) { b.truncate(b.size() - 30); }));
        };
        put(table, inTable);
        put(home, inHome);
        int verified = 0;
        const RomCheck r = findRoms({QStringLiteral("mm_109c")}, {table, home}, [&](const QString& zip) {
            ++verified;
            return checkZip(zip);
        });
        QCOMPARE(r.state, state);
        QCOMPARE(r.folder, from.isEmpty() ? QString() : from == QLatin1String("table") ? table : home);
        QVERIFY(verified <= 1); // the first zip found decides
    }

    void severalNamesAndHostileNames()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("pm"));
        QVERIFY(writeZip(folder + QStringLiteral("/roms/tz_94h.zip"), {{"a", kRomData}}));
        QVERIFY(writeZip(dir.filePath(QStringLiteral("secret.zip")), {{"a", kRomData}}));
        const RomCheck r = findRoms({QStringLiteral("tz_94ch"), QStringLiteral("tz_94h")}, {folder}, checkZip);
        QCOMPARE(r.state, RomState::Found);
        QVERIFY(r.path.endsWith(QLatin1String("tz_94h.zip")));
        QCOMPARE(findRoms({QStringLiteral("../../secret")}, {folder}, checkZip).state, RomState::Missing);
    }
};

LUDORA_TEST_MAIN(TestRomCheck)
#include "test_romcheck.moc"
