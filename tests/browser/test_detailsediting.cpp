#include "browser/ui/detailspanel.h"
#include "catalogue/cataloguesql.h"
#include "support/fakedetailshost.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace ludora;
using namespace ludora::test;

namespace {

// The main window as the panel sees it: one selected table node.
// The shared host, on the tenth node.
struct FakeHost : FakeDetailsHost {
    FakeHost() { index = 9; }
};

// A catalogue with one shown table, the panel and its host.
struct Fixture {
    Fixture()
    {
        QDir().mkpath(env.path(QStringLiteral("pics")));
        shot = env.path(QStringLiteral("pics/shot.jpg"));
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(shot, "JPEG");
        table = QStringLiteral("/tables/Attack from Mars.vpt");
        id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Attack from Mars")},
                              {QStringLiteral("FileName"), table},
                              {QStringLiteral("Author"), QStringLiteral("JP")},
                              {QStringLiteral("Version"), QStringLiteral("1.2")},
                              {QStringLiteral("Company"), QStringLiteral("Bally")},
                              {QStringLiteral("Year"), QStringLiteral("1995")},
                              {QStringLiteral("Notes"), QStringLiteral("line one\r\nline two")},
                              {QStringLiteral("RulesText"), QStringLiteral("old rules")},
                              {QStringLiteral("FileDate"), QStringLiteral("2023-11-02 21:14:05")},
                              {QStringLiteral("PinMame"), 1},
                              {QStringLiteral("Favorite"), 0}});
        host.tag = table;
        host.text = QStringLiteral("Attack from Mars");
        panel = std::make_unique<DetailsPanel>(env.ctx, host);
        panel->ShowDetails(table);
    }
    QLineEdit* line(int i) const { return static_cast<QLineEdit*>(panel->txtDet[size_t(i)]); }
    QString stored(const char* column) const { return env.column(id, QLatin1String(column)).toString(); }

    TestEnvironment env;
    FakeHost host;
    std::unique_ptr<DetailsPanel> panel;
    QString shot, table;
    qint64 id = 0;
};

} // namespace

class TestDetailsEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changeEntersEditState_data();
    void changeEntersEditState();
    void leavingEditState();
    void saveValidation_data();
    void saveValidation();
    void saveWrites();
    void saveFromAnotherWindow();
    void refusedWrites_data();
    void refusedWrites();
    void cancel();
    void deleteTable_data();
    void deleteTable();
    void readRulesFile();
    void readRulesFileCancelled();
    void unreadableRulesFile();
    void saveRules();
    void pictureChoosers_data();
    void pictureChoosers();
    void toggleFavorites();
    void toggleFavoritesUnderFavoritesFilter();
    void toggleFavoritesIgnoresDetailLines();
};

void TestDetailsEditing::changeEntersEditState_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("page");
    QTest::newRow("author box") << "txtDet4" << 3;
    QTest::newRow("notes box") << "txtDet9" << 3;
    QTest::newRow("rules text") << "txtDet12" << 4;
    QTest::newRow("PinMame") << "chkPinMame" << 3;
    QTest::newRow("Favorite") << "chkFavorite" << 3;
}

void TestDetailsEditing::changeEntersEditState()
{
    QFETCH(QString, control);
    QFETCH(int, page);
    Fixture f;
    f.panel->DetTab->setCurrentIndex(page);
    f.panel->show();
    QVERIFY(!f.panel->isDirty());
    QVERIFY(!f.panel->commentsLabel()->text().isEmpty());

    QWidget* w = f.panel->findChild<QWidget*>(control);
    QVERIFY(w);
    if (auto* check = qobject_cast<QCheckBox*>(w))
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    else
        QTest::keyClicks(w, QStringLiteral("x"));

    QVERIFY(f.panel->isDirty());
    QVERIFY(!f.host.browsing); // tree, filter, Play, File and Utilities: the close is refused
    for (int i = 0; i < f.panel->DetTab->count(); ++i)
        QCOMPARE(f.panel->DetTab->isTabEnabled(i), i == page);
    QVERIFY(!f.panel->alertPanel()->isHidden());
    QCOMPARE(f.panel->alertPanel()->text(), QStringLiteral("Record Changed! Click CANCEL or SAVE to continue."));
    QCOMPARE(f.panel->commentsLabel()->text(), QString());
    LUDORA_VERIFY_PROMPTS(f.env.prompts);
}

void TestDetailsEditing::leavingEditState()
{
    Fixture f;
    f.panel->setDetailText(4, QStringLiteral("Someone"));
    QVERIFY(f.panel->isDirty());
    f.panel->SetEditMode(false);
    QVERIFY(!f.panel->isDirty());
    QVERIFY(f.host.browsing);
    QVERIFY(f.panel->alertPanel()->isHidden());
    for (int i = 0; i < f.panel->DetTab->count(); ++i)
        QVERIFY(f.panel->DetTab->isTabEnabled(i));
}

void TestDetailsEditing::saveValidation_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("flyer");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<int>("refusedBox"); // -1: saved
    // "@" stands for the existing picture, "!" for a missing one.
    QTest::newRow("all valid") << "@"
                               << "@"
                               << "@" << -1;
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << -1;
    QTest::newRow("only spaces") << "   "
                                 << " "
                                 << "  " << -1;
    QTest::newRow("image first") << "!"
                                 << "!"
                                 << "!" << 7;
    QTest::newRow("then flyer") << "@"
                                << "!"
                                << "!" << 8;
    QTest::newRow("then rules picture") << ""
                                        << "   "
                                        << "!" << 10;
    QTest::newRow("padded existing path") << " @ "
                                          << ""
                                          << "" << 7;
}

void TestDetailsEditing::saveValidation()
{
    QFETCH(QString, image);
    QFETCH(QString, flyer);
    QFETCH(QString, rules);
    QFETCH(int, refusedBox);
    Fixture f;
    auto expand = [&](QString s) {
        return s.replace(QLatin1Char('@'), f.shot).replace(QLatin1Char('!'), f.env.path(QStringLiteral("gone.jpg")));
    };
    f.panel->setDetailText(4, QStringLiteral("New Author"));
    f.panel->setDetailText(7, expand(image));
    f.panel->setDetailText(8, expand(flyer));
    f.panel->setDetailText(10, expand(rules));
    if (refusedBox >= 0)
        f.env.prompts.answerMessage(PromptAnswer::Ok);

    f.panel->cmdChange_Click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);

    if (refusedBox < 0) {
        QCOMPARE(f.env.prompts.count(), 0);
        QCOMPARE(f.stored("Author"), QStringLiteral("New Author"));
        QCOMPARE(f.stored("ImageFile"), expand(image));
        QCOMPARE(f.stored("FlyerFile"), expand(flyer));
        QCOMPARE(f.stored("RulesFile"), expand(rules));
        QVERIFY(!f.panel->isDirty());
        return;
    }
    const auto& m = f.env.prompts.last();
    QCOMPARE(m.text, QStringLiteral("Please select a valid file name or leave blank"));
    QCOMPARE(m.title, QStringLiteral("Ludora"));
    QCOMPARE(m.buttons, PromptButtons::Ok);
    QCOMPARE(f.line(refusedBox)->selectedText(), f.line(refusedBox)->text());
    QCOMPARE(f.stored("Author"), QStringLiteral("JP")); // nothing written
    QVERIFY(f.panel->isDirty());
    QCOMPARE(f.panel->detailText(4), QStringLiteral("New Author"));
}

void TestDetailsEditing::saveWrites()
{
    Fixture f;
    f.panel->setDetailText(2, QStringLiteral("Attack From Mars (Bally 1995)"));
    f.panel->setDetailText(6, QString()); // emptied: empty text, not null
    f.panel->setDetailText(1, QStringLiteral("  1995 ")); // spaces kept
    f.panel->setDetailText(9, QStringLiteral("line one\r\nline two\r\nline three"));
    f.panel->setDetailText(12, QStringLiteral("rules typed but not saved here"));
    f.panel->setDetailText(3, QStringLiteral("/tables/AFM.vpt")); // programs may set it; Save stores it
    f.panel->chkPinMame->setChecked(false);
    f.panel->chkFavorite->setChecked(true);
    f.host.tag = QStringLiteral("/tables/AFM.vpt"); // the main window's node follows the file name
    const QString fileDateBefore = f.stored("FileDate");

    f.panel->cmdChange_Click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);

    QCOMPARE(f.stored("DisplayName"), QStringLiteral("Attack From Mars (Bally 1995)"));
    QVERIFY(!f.env.column(f.id, QStringLiteral("Company")).isNull());
    QCOMPARE(f.stored("Company"), QString());
    QCOMPARE(f.stored("Year"), QStringLiteral("  1995 "));
    QCOMPARE(f.stored("Notes"), QStringLiteral("line one\r\nline two\r\nline three"));
    QCOMPARE(f.stored("FileName"), QStringLiteral("/tables/AFM.vpt"));
    QCOMPARE(f.env.column(f.id, QStringLiteral("PinMame")).toInt(), 0);
    QCOMPARE(f.env.column(f.id, QStringLiteral("Favorite")).toInt(), 1);
    QCOMPARE(f.stored("RulesText"), QStringLiteral("old rules"));
    QCOMPARE(f.stored("FileDate"), fileDateBefore);
    QCOMPARE(f.env.rowCount(), 1);

    QVERIFY(!f.panel->isDirty());
    QVERIFY(f.host.browsing);
    QCOMPARE(f.host.lastNode, 9);
    // Shown again from the catalogue; the tree is left as it is.
    QCOMPARE(f.panel->detailText(12), QStringLiteral("old rules"));
    QCOMPARE(f.panel->detailText(2), QStringLiteral("Attack From Mars (Bally 1995)"));
    QCOMPARE(f.host.text, QStringLiteral("Attack from Mars"));
    QVERIFY(f.host.icons.isEmpty());
    QCOMPARE(f.host.goClicks, 0);
}

void TestDetailsEditing::saveFromAnotherWindow()
{
    // The table information window writes the boxes and saves through the panel.
    Fixture f;
    f.panel->setDetailText(5, QStringLiteral("2.0"));
    QVERIFY(f.panel->isDirty());
    f.panel->cmdChange_Click();
    QCOMPARE(f.stored("Version"), QStringLiteral("2.0"));
    QVERIFY(!f.panel->isDirty());
    // Then the rules text on its own, into the panel just shown again.
    f.panel->setDetailText(12, QStringLiteral("Rules from the table file"));
    QVERIFY(f.panel->isDirty());
    f.panel->cmdSaveRules_Click();
    QCOMPARE(f.stored("RulesText"), QStringLiteral("Rules from the table file"));
    QCOMPARE(f.stored("Version"), QStringLiteral("2.0"));
    QVERIFY(!f.panel->isDirty());
    // Nothing shown: Save does nothing.
    f.panel->ClearDetails();
    f.panel->cmdChange_Click();
    f.panel->cmdSaveRules_Click();
    f.panel->cmdDelete_Click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);
    QCOMPARE(f.env.rowCount(), 1);
}

void TestDetailsEditing::refusedWrites_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("save") << "save";
    QTest::newRow("save, value too long") << "save-long";
    QTest::newRow("rules save") << "rules";
    QTest::newRow("delete") << "delete";
}

void TestDetailsEditing::refusedWrites()
{
    QFETCH(QString, command);
    Fixture f;
    if (command != QLatin1String("save-long")) {
        const char* sql = command == QLatin1String("delete")
            ? "CREATE TRIGGER refuse BEFORE DELETE ON Tables BEGIN SELECT RAISE(ABORT, 'catalogue is read-only'); END"
            : "CREATE TRIGGER refuse BEFORE UPDATE ON Tables BEGIN SELECT RAISE(ABORT, 'catalogue is read-only'); END";
        QVERIFY(CatalogueSql::execute(*f.env.db, QLatin1String(sql)));
    }
    f.panel->setDetailText(4, QStringLiteral("Typed Author"));
    f.panel->setDetailText(12, QStringLiteral("typed rules"));
    if (command == QLatin1String("save-long"))
        f.panel->setDetailText(10, QString(300, QLatin1Char(' '))); // passes the path test, too long to store
    f.env.prompts.answerMessage(command == QLatin1String("delete") ? PromptAnswer::Yes : PromptAnswer::Ok);
    if (command == QLatin1String("delete"))
        f.env.prompts.answerMessage(PromptAnswer::Ok);

    if (command == QLatin1String("rules"))
        f.panel->cmdSaveRules_Click();
    else if (command == QLatin1String("delete"))
        f.panel->cmdDelete_Click();
    else
        f.panel->cmdChange_Click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);

    const auto& m = f.env.prompts.last();
    QCOMPARE(m.title, QStringLiteral("Ludora"));
    if (command == QLatin1String("save-long"))
        QVERIFY2(m.text.contains(QStringLiteral("CHECK constraint failed")), qPrintable(m.text));
    else
        QCOMPARE(m.text, QStringLiteral("catalogue is read-only"));
    // Nothing changed, nothing lost: still dirty, the boxes as typed.
    QVERIFY(f.panel->isDirty());
    QVERIFY(!f.host.browsing);
    QVERIFY(!f.panel->alertPanel()->isHidden());
    QCOMPARE(f.panel->detailText(4), QStringLiteral("Typed Author"));
    QCOMPARE(f.panel->detailText(12), QStringLiteral("typed rules"));
    QCOMPARE(f.stored("Author"), QStringLiteral("JP"));
    QCOMPARE(f.stored("RulesText"), QStringLiteral("old rules"));
    QCOMPARE(f.env.rowCount(), 1);
    QCOMPARE(f.host.goClicks, 0);
}

void TestDetailsEditing::cancel()
{
    Fixture f;
    for (QPushButton* button : {f.panel->cmdCancel, f.panel->cmdCancelRules}) {
        f.panel->DetTab->setCurrentIndex(button == f.panel->cmdCancel ? 3 : 4);
        f.panel->setDetailText(4, QStringLiteral("Typed"));
        f.panel->chkFavorite->setChecked(true);
        QVERIFY(f.panel->isDirty());
        button->click();
        QVERIFY(!f.panel->isDirty());
        QVERIFY(f.host.browsing);
        QCOMPARE(f.panel->detailText(4), QStringLiteral("JP"));
        QVERIFY(!f.panel->chkFavorite->isChecked());
        QCOMPARE(f.stored("Author"), QStringLiteral("JP"));
    }
    // No selected node: nothing happens.
    f.panel->setDetailText(4, QStringLiteral("Typed"));
    f.host.tag.clear();
    f.panel->cmdCancel_Click();
    QVERIFY(f.panel->isDirty());
    QCOMPARE(f.panel->detailText(4), QStringLiteral("Typed"));
    LUDORA_VERIFY_PROMPTS(f.env.prompts);
}

void TestDetailsEditing::deleteTable_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestDetailsEditing::deleteTable()
{
    QFETCH(bool, yes);
    Fixture f;
    const QString tableFile = f.env.writeFile(QStringLiteral("tables/keep.vpt"), "vpt");
    QVERIFY(CatalogueSql::execute(*f.env.db, QStringLiteral("UPDATE Tables SET FileName = ?"), {tableFile}));
    f.env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Other")},
                       {QStringLiteral("FileName"), QStringLiteral("/tables/other.vpt")}});
    f.host.onGo = [&] { f.panel->ClearDetails(); };
    f.env.prompts.answerMessage(yes ? PromptAnswer::Yes : PromptAnswer::No);

    f.panel->DetTab->setCurrentIndex(3);
    f.panel->setDetailText(4, QStringLiteral("Typed")); // Delete also ends an edit
    f.panel->cmdDelete->click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);

    const auto& m = f.env.prompts.last();
    QCOMPARE(m.text, QStringLiteral("Delete the current table?"));
    QCOMPARE(m.title, QStringLiteral("Ludora -    v. 1.6 - RC 1"));
    QCOMPARE(m.buttons, PromptButtons::YesNo);
    QCOMPARE(f.env.rowCount(), yes ? 1 : 2);
    QCOMPARE(f.env.column(f.id, QStringLiteral("ID")).isNull(), yes);
    QCOMPARE(f.host.goClicks, yes ? 1 : 0);
    QCOMPARE(f.panel->isDirty(), !yes);
    QCOMPARE(f.panel->detailText(0), yes ? QString() : QString::number(f.id));
    QVERIFY(QFile::exists(tableFile)); // only the catalogue row goes
}

void TestDetailsEditing::readRulesFile()
{
    Fixture f;
    const QString file = f.env.writeFile(QStringLiteral("rules.txt"), "Multiball:\nLock 3 balls\r\nCaf\xe9 bonus");
    f.env.prompts.answerFile(file);
    f.panel->cmdReadRule->click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);
    const auto& call = f.env.prompts.last();
    QCOMPARE(call.kind, ScriptedPrompts::Kind::OpenFile);
    QCOMPARE(call.title, QStringLiteral("Select Rules File"));
    QCOMPARE(call.filter, QStringLiteral("Text (*.txt *.TXT)"));
    QCOMPARE(call.text, QString());
    // Every line ends with CR LF; a Windows-1252 file reads as such.
    QCOMPARE(f.panel->detailText(12), QStringLiteral("Multiball:\r\nLock 3 balls\r\nCaf\u00e9 bonus\r\n"));
    QVERIFY(f.panel->isDirty());
}

void TestDetailsEditing::readRulesFileCancelled()
{
    Fixture f;
    f.env.prompts.answerFile(QString());
    f.env.prompts.answerFile(f.env.path(QStringLiteral("no-such.txt")));
    f.panel->cmdReadRule_Click();
    f.panel->cmdReadRule_Click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);
    QCOMPARE(f.panel->detailText(12), QStringLiteral("old rules"));
    QVERIFY(!f.panel->isDirty());

    const QString empty = f.env.writeFile(QStringLiteral("empty.txt"), "");
    f.env.prompts.answerFile(empty);
    f.panel->cmdReadRule_Click();
    QCOMPARE(f.panel->detailText(12), QString());
}

void TestDetailsEditing::unreadableRulesFile()
{
    Fixture f;
    QString file = f.env.writeFile(QStringLiteral("locked.txt"), "secret");
    QFile::setPermissions(file, QFileDevice::Permissions());
    QFile probe(file);
    if (probe.open(QIODevice::ReadOnly)) {
        // This user reads every file (root): take a file that opens but cannot be read.
        file = QStringLiteral("/proc/self/mem");
        QFile mem(file);
        if (!mem.open(QIODevice::ReadOnly) || (mem.readAll(), mem.error() == QFileDevice::NoError))
            QSKIP("no unreadable file available");
    }
    f.env.prompts.answerFile(file);
    f.env.prompts.answerMessage(PromptAnswer::Ok);
    f.panel->cmdReadRule_Click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);
    QCOMPARE(f.env.prompts.last().text,
             QStringLiteral("Error trying to read: ") + file
                 + QStringLiteral("\r\nTry reading the file in another editor and pasting the text."));
    QCOMPARE(f.env.prompts.last().title, QStringLiteral("Ludora"));
    QCOMPARE(f.panel->detailText(12), QStringLiteral("old rules"));
}

void TestDetailsEditing::saveRules()
{
    Fixture f;
    const QString file = f.env.writeFile(QStringLiteral("rules.txt"), "one\ntwo\nthree\n");
    f.env.prompts.answerFile(file);
    f.panel->DetTab->setCurrentIndex(4);
    f.panel->cmdReadRule_Click();
    f.panel->setDetailText(4, QStringLiteral("typed author, not saved by the rules Save"));
    f.host.index = 16;
    f.panel->cmdSaveRules->click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);
    QCOMPARE(f.stored("RulesText"), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    QCOMPARE(f.stored("Author"), QStringLiteral("JP"));
    QVERIFY(!f.panel->isDirty());
    QCOMPARE(f.host.lastNode, 16);
    QCOMPARE(f.panel->detailText(12), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    QCOMPARE(f.panel->detailText(4), QStringLiteral("JP"));
}

void TestDetailsEditing::pictureChoosers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("image") << "Command2" << 7 << "Select Image File" << false;
    QTest::newRow("flyer") << "Command3" << 8 << "Select Flyer File" << false;
    QTest::newRow("rules picture") << "Command4" << 10 << "Select Rules File" << false;
    QTest::newRow("image cancelled") << "Command2" << 7 << "Select Image File" << true;
    QTest::newRow("rules cancelled") << "Command4" << 10 << "Select Rules File" << true;
}

void TestDetailsEditing::pictureChoosers()
{
    QFETCH(QString, button);
    QFETCH(int, box);
    QFETCH(QString, title);
    QFETCH(bool, cancelled);
    Fixture f;
    QVERIFY(CatalogueSql::execute(
        *f.env.db, QStringLiteral("UPDATE Tables SET ImageFile = ?, FlyerFile = ?, RulesFile = ?"),
        {QStringLiteral("/old/image.jpg"), QStringLiteral("/old/flyer.jpg"), QStringLiteral("/old/rules.gif")}));
    f.panel->ShowDetails(f.table);
    const QString before = f.panel->detailText(box);
    f.env.prompts.answerFile(cancelled ? QString() : f.shot);

    f.panel->findChild<QPushButton*>(button)->click();
    LUDORA_VERIFY_PROMPTS(f.env.prompts);

    const auto& call = f.env.prompts.last();
    QCOMPARE(call.kind, ScriptedPrompts::Kind::OpenFile);
    QCOMPARE(call.title, title);
    QCOMPARE(call.filter, QStringLiteral("Pictures (*.bmp *.jpg *.gif *.jpeg *.png *.BMP *.JPG *.GIF *.JPEG *.PNG)"));
    QCOMPARE(call.text, before); // preset with the box's text
    QCOMPARE(f.panel->detailText(box), cancelled ? before : f.shot);
    QCOMPARE(f.panel->isDirty(), !cancelled);
}

void TestDetailsEditing::toggleFavorites()
{
    Fixture f;
    const qint64 twin = f.env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("ATTACK FROM MARS")},
                                           {QStringLiteral("FileName"), QStringLiteral("/t/afm2.vpt")}});
    const qint64 other = f.env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Medieval Madness")},
                                            {QStringLiteral("FileName"), QStringLiteral("/t/mm.vpt")}});

    f.panel->mnuAddit_Click();
    QCOMPARE(f.env.column(f.id, QStringLiteral("Favorite")).toInt(), 1);
    QCOMPARE(f.env.column(twin, QStringLiteral("Favorite")).toInt(), 1); // every row with the name
    QCOMPARE(f.env.column(other, QStringLiteral("Favorite")).toInt(), 0);
    QCOMPARE(f.host.icons, QStringList{QStringLiteral("favorite")});
    QVERIFY(f.panel->chkFavorite->isChecked()); // shown again
    QVERIFY(!f.panel->isDirty());

    f.panel->mnuAddit_Click(); // cleared: back to the PinMame icon
    QCOMPARE(f.env.column(f.id, QStringLiteral("Favorite")).toInt(), 0);
    QCOMPARE(f.env.column(twin, QStringLiteral("Favorite")).toInt(), 0);
    QCOMPARE(f.host.icons.last(), QStringLiteral("mame"));

    QVERIFY(CatalogueSql::execute(*f.env.db, QStringLiteral("UPDATE Tables SET PinMame = 0, Favorite = 1")));
    f.panel->ShowDetails(f.table);
    f.panel->mnuAddit_Click();
    QCOMPARE(f.host.icons.last(), QStringLiteral("pinball"));
    QCOMPARE(f.host.goClicks, 0);
    QCOMPARE(f.host.filter, QStringLiteral("All"));
    LUDORA_VERIFY_PROMPTS(f.env.prompts);
}

void TestDetailsEditing::toggleFavoritesUnderFavoritesFilter()
{
    Fixture f;
    f.host.filter = QStringLiteral("Favorites");
    f.panel->mnuAddit_Click();
    QCOMPARE(f.env.column(f.id, QStringLiteral("Favorite")).toInt(), 1);
    QCOMPARE(f.host.filter, QStringLiteral("All"));
    QCOMPARE(f.host.goClicks, 1);
}

void TestDetailsEditing::toggleFavoritesIgnoresDetailLines()
{
    Fixture f;
    f.host.tag = QStringLiteral("X");
    f.panel->mnuAddit_Click();
    f.host.tag = f.table;
    f.host.hasNodes = false;
    f.panel->mnuAddit_Click();
    QCOMPARE(f.env.column(f.id, QStringLiteral("Favorite")).toInt(), 0);
    QVERIFY(f.host.icons.isEmpty());
    LUDORA_VERIFY_PROMPTS(f.env.prompts);
}

LUDORA_TEST_MAIN(TestDetailsEditing)
#include "test_detailsediting.moc"
