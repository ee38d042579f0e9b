#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "maintenance/simulatorsetting.h"
#include "maintenance/ui/frmsettings.h"
#include "maintenance/ui/maintenancemenu.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QFile>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace ludora;
using namespace ludora::test;

namespace {
const QString kInvalid = QStringLiteral("Please select a valid Executable");
} // namespace

class TestFrmSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controls()
    {
        TestEnvironment env;
        FakeMainWindow main;
        frmSettings w(env.ctx, &main, main.mainWidget());
        QCOMPARE(w.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("VP Executable:"));
        QVERIFY(w.findChild<QLineEdit*>(QStringLiteral("txtDet0")));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("cmdExeLoc"))->text(), QStringLiteral("**"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("OKButton"))->text(), QStringLiteral("OK"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("CancelButton"))->text(), QStringLiteral("Cancel"));
        QCOMPARE(w.txtDet[0]->text(), QString());
        QCOMPARE(w.cboPreset->count(), 3);
    }

    // OK refuses anything but an existing file, and keeps the window and the text.
    void okRefuses_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("empty box") << "";
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing file") << "missing/VPinballX_GL";
    }
    void okRefuses()
    {
        QFETCH(QString, relative);
        TestEnvironment env;
        QDir().mkpath(env.path(QStringLiteral("folder")));
        env.settings->write(SettingKeys::VpExe, QStringLiteral("/opt/vp/old"));
        env.ctx.simulatorPath = QStringLiteral("/opt/vp/old");
        FakeMainWindow main;
        frmSettings w(env.ctx, &main, main.mainWidget());
        const QString text = relative.isEmpty() ? QString() : env.path(relative);
        w.txtDet[0]->setText(text);
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.OKButton_Click();
        QCOMPARE(env.prompts.count(), 1);
        QCOMPARE(env.prompts.last().text, kInvalid);
        QCOMPARE(env.prompts.last().title, QStringLiteral("Ludora"));
        QCOMPARE(env.prompts.last().icon, PromptIcon::Information);
        QCOMPARE(env.prompts.last().buttons, PromptButtons::Ok);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(w.txtDet[0]->text(), text);
        QCOMPARE(env.settings->read(SettingKeys::VpExe), QStringLiteral("/opt/vp/old"));
        QCOMPARE(env.ctx.simulatorPath, QStringLiteral("/opt/vp/old"));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // A template that cannot start a table is refused with the reason; nothing is stored.
    void okRefusesATemplateThatCannotPlay_data()
    {
        QTest::addColumn<QString>("argumentTemplate");
        QTest::addColumn<QString>("why");
        QTest::newRow("no table") << "-play"
                                  << "does not name the table";
        QTest::newRow("unbalanced quote") << "\"C:\\VP\\x.exe -play %WINTABLE%"
                                          << "never closes";
    }
    void okRefusesATemplateThatCannotPlay()
    {
        QFETCH(QString, argumentTemplate);
        QFETCH(QString, why);
        TestEnvironment env;
        const QString exe = env.writeFile(QStringLiteral("vp/VPinballX_GL"), "elf");
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FakeMainWindow main;
        frmSettings w(env.ctx, &main, main.mainWidget());
        w.txtDet[0]->setText(exe);
        w.txtArgs->setText(argumentTemplate);
        env.prompts.answerMessage(PromptAnswer::Ok);
        w.OKButton_Click();
        QCOMPARE(env.prompts.count(), 1);
        QVERIFY2(env.prompts.last().text.contains(why), qPrintable(env.prompts.last().text));
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(env.settings->read(SettingKeys::VpExe).isEmpty());
        QVERIFY(env.settings->read(SettingKeys::VpArgs).isEmpty());
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // Any executable file will do, with or without an ending; the arguments go
    // with it. A file that is no program (~/.profile) is refused.
    void okStoresAnyExecutableFile()
    {
        TestEnvironment env;
        const QString profile = env.writeFile(QStringLiteral("home/.profile"), "PATH=$PATH");
        {
            FakeMainWindow main;
            frmSettings w(env.ctx, &main, main.mainWidget());
            w.txtDet[0]->setText(profile);
            env.prompts.answerMessage(PromptAnswer::Ok);
            w.OKButton_Click();
            QCOMPARE(env.prompts.count(), 1);
            QVERIFY(env.prompts.last().text.contains(QStringLiteral("Please select a valid Executable")));
            QVERIFY(env.settings->read(SettingKeys::VpExe).isEmpty());
            env.prompts.clear();
        }
        const QString exe = env.writeFile(QStringLiteral("vp/notes.txt"), "not a simulator");
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FakeMainWindow main;
        frmSettings w(env.ctx, &main, main.mainWidget());
        w.txtDet[0]->setText(exe);
        w.txtArgs->setText(QStringLiteral("  -play %TABLE%  "));
        w.OKButton_Click();
        QCOMPARE(env.prompts.count(), 0);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(env.settings->read(SettingKeys::VpExe), exe);
        QCOMPARE(env.settings->read(SettingKeys::VpArgs), QStringLiteral("-play %TABLE%"));
        QCOMPARE(env.ctx.simulatorPath, exe);
        // A fresh store reading the same file sees it too (another copy of the program).
        SettingsStore again(env.settings->fileName());
        QCOMPARE(again.read(SettingKeys::VpExe), exe);
    }

    void cancelChangesNothing()
    {
        TestEnvironment env;
        const QString stored = env.writeFile(QStringLiteral("vp/VPinballX_GL"), "elf");
        const QString other = env.writeFile(QStringLiteral("vp/Other"), "elf");
        env.settings->write(SettingKeys::VpExe, stored);
        env.settings->write(SettingKeys::VpArgs, QStringLiteral("-play %TABLE%"));
        env.ctx.simulatorPath = stored;
        FakeMainWindow main;
        {
            frmSettings w(env.ctx, &main, main.mainWidget());
            QCOMPARE(w.txtDet[0]->text(), stored);
            QCOMPARE(w.txtArgs->text(), QStringLiteral("-play %TABLE%"));
            QCOMPARE(w.cboPreset->currentText(), QStringLiteral("Visual Pinball X standalone"));
            w.txtDet[0]->setText(other);
            w.txtArgs->clear();
            w.CancelButton_Click();
            QCOMPARE(w.result(), int(QDialog::Rejected));
        }
        QCOMPARE(env.settings->read(SettingKeys::VpExe), stored);
        QCOMPARE(env.settings->read(SettingKeys::VpArgs), QStringLiteral("-play %TABLE%"));
        QCOMPARE(env.ctx.simulatorPath, stored);
        frmSettings next(env.ctx, &main, main.mainWidget());
        QCOMPARE(next.txtDet[0]->text(), stored);
        QCOMPARE(env.prompts.count(), 0);
    }

    void browse()
    {
        TestEnvironment env;
        const QString chosen = env.writeFile(QStringLiteral("vp/VPinballX.exe"), "MZ");
        FakeMainWindow main;
        frmSettings w(env.ctx, &main, main.mainWidget());
        w.txtDet[0]->setText(QStringLiteral("/opt/start/here"));
        env.prompts.answerFile(chosen);
        w.cmdExeLoc_Click();
        QCOMPARE(env.prompts.count(), 1);
        const auto& call = env.prompts.last();
        QCOMPARE(call.kind, ScriptedPrompts::Kind::OpenFile);
        QCOMPARE(call.title, QStringLiteral("Select Visual Pinball Executable"));
        QCOMPARE(call.text, QStringLiteral("/opt/start/here"));
        QVERIFY(call.filter.startsWith(QLatin1String("Executables (*.Exe)")));
        QCOMPARE(w.txtDet[0]->text(), chosen);

        // Cancelling the chooser keeps the box.
        env.prompts.answerFile(QString());
        w.cmdExeLoc_Click();
        QCOMPARE(w.txtDet[0]->text(), chosen);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void presets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("setsProgram");
        QTest::newRow("standalone") << "Visual Pinball X standalone"
                                    << "-play %TABLE%" << false;
        QTest::newRow("wine") << "Visual Pinball X under Wine"
                              << "\"C:\\Program Files\\Visual Pinball\\VPinballX.exe\" -play %WINTABLE%" << true;
        QTest::newRow("default") << "Default (from the program's name)"
                                 << "" << false;
    }
    void presets()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(bool, setsProgram);
        TestEnvironment env;
        FakeMainWindow main;
        frmSettings w(env.ctx, &main, main.mainWidget());
        w.txtDet[0]->setText(QStringLiteral("/opt/vp/VPinballX_GL"));
        w.txtArgs->setText(QStringLiteral("--something-else"));
        const int index = w.cboPreset->findText(name);
        QVERIFY(index >= 0);
        w.applyPreset(index);
        QCOMPARE(w.txtArgs->text(), args);
        if (setsProgram)
            QVERIFY(w.txtDet[0]->text().endsWith(QLatin1String("/wine")));
        else
            QCOMPARE(w.txtDet[0]->text(), QStringLiteral("/opt/vp/VPinballX_GL"));
        QCOMPARE(w.cboPreset->currentIndex(), index);
    }

    // The launcher's opening: shown at once, one window however often it is asked for.
    void modelessOpening()
    {
        TestEnvironment env;
        QWidget owner;
        showSimulatorSettingsModeless(env.ctx, &owner);
        showSimulatorSettingsModeless(env.ctx, &owner);
        const auto open = owner.findChildren<frmSettings*>();
        QCOMPARE(open.size(), 1);
        QVERIFY(open[0]->isVisible());
        QVERIFY(!open[0]->isModal());
        open[0]->CancelButton_Click();
        QTRY_VERIFY(owner.findChildren<frmSettings*>().isEmpty()); // deleted on close
    }

    // The menu's opening waits for the window; OK there takes effect at once.
    void menuOpeningIsModal()
    {
        TestEnvironment env;
        const QString exe = env.writeFile(QStringLiteral("vp/VPinballX_GL"), "elf");
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FakeMainWindow main;
        bool sawModal = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmSettings*>(QApplication::activeModalWidget());
            if (!w)
                return;
            sawModal = true;
            w->txtDet[0]->setText(exe);
            w->OKButton_Click();
        });
        setSimulatorLocationCommand(env.ctx, main);
        QVERIFY(sawModal);
        QCOMPARE(env.ctx.simulatorPath, exe);
    }

    void screenshot()
    {
        TestEnvironment env;
        FakeMainWindow main;
        frmSettings w(env.ctx, &main, main.mainWidget());
        w.txtDet[0]->setText(QStringLiteral("/opt/vpinball/VPinballX_GL"));
        w.applyPreset(0);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.grab().isNull());
        if (!qEnvironmentVariableIsEmpty("LUDORA_SCREENSHOTS"))
            w.grab().save(qEnvironmentVariable("LUDORA_SCREENSHOTS") + QStringLiteral("/frmsettings.png"));
    }
};

LUDORA_TEST_MAIN(TestFrmSettings)
#include "test_frmsettings.moc"
