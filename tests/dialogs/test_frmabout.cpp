#include "core/appcontext.h"
#include "core/usersettings.h"
#include "dialogs/keyvaluesource.h"
#include "dialogs/sysinfo.h"
#include "dialogs/ui/desktopopener.h"
#include "dialogs/ui/frmabout.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace ludora;
using namespace ludora::test;

namespace {

// Every text the box shows, by control.
QMap<QString, QString> shownTexts(frmAbout& box)
{
    QMap<QString, QString> texts;
    texts.insert(QStringLiteral("caption"), box.windowTitle());
    for (QLabel* label : box.findChildren<QLabel*>())
        if (!label->objectName().isEmpty())
            texts.insert(label->objectName(), label->text());
    for (QPushButton* button : box.findChildren<QPushButton*>())
        texts.insert(button->objectName(), button->text());
    return texts;
}

QColor textColour(QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class TestFrmAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { setDesktopUrlOpener({}); }

    void showsItsTexts()
    {
        TestEnvironment env;
        FakeMainWindow main;
        frmAbout box(env.ctx, &main, nullptr);
        QCOMPARE(box.parentWidget(), main.mainWidget());
        QCOMPARE(box.windowTitle(), QStringLiteral("About Ludora"));

        auto label = [&](const char* name) {
            auto* l = box.findChild<QLabel*>(QLatin1String(name));
            return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
        };
        QCOMPARE(label("lblTitle"), QStringLiteral("Ludora"));
        QCOMPARE(label("lblVersion"), QStringLiteral("Version 1.6.2"));
        QVERIFY(label("lblDescription").contains(QLatin1String("Visual Pinball")));
        QVERIFY(label("lblDescription").contains(QLatin1String("written by")));
        QVERIFY(!label("lblDescription").contains(QLatin1Char('\n')));

        const QStringList credits = label("SSPanel1").split(QLatin1Char('\n'));
        QVERIFY(credits.size() > 3);
        QVERIFY(credits.last().contains(QLatin1String("all the table authors")));
        QVERIFY(label("Label2").contains(QLatin1String("author of VPLauncher for allowing")));
        QVERIFY(label("Label2").contains(QLatin1String("import")));
        QVERIFY(label("lblDisclaimer").contains(QLatin1String("distributed freely")));
        QVERIFY(label("lblDisclaimer").contains(QLatin1String("no responsibility")));
        QCOMPARE(label("label1"), QStringLiteral("Ludora User's Guide"));

        auto* picIcon = box.findChild<QLabel*>(QStringLiteral("picIcon"));
        QVERIFY(picIcon);
        QVERIFY(!picIcon->pixmap().isNull());
        QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("CmdSystem"))->text(), QStringLiteral("&System Info"));
        QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("cmdOK"))->text(), QStringLiteral("&OK"));
        QVERIFY(box.cmdOK->isDefault());
    }

    void twoOpeningsShowTheSameTexts()
    {
        TestEnvironment env;
        FakeMainWindow main;
        QMap<QString, QString> first;
        {
            frmAbout box(env.ctx, &main, nullptr);
            box.show();
            first = shownTexts(box);
            // What the user does in one opening is not carried into the next.
            box.setKeyValueSource(std::make_shared<MemoryKeyValueSource>());
            env.prompts.answerMessage(PromptAnswer::Ok);
            box.StartSysInfo();
            QTest::mousePress(box.label1, Qt::LeftButton);
            box.cmdOK_Click();
            QVERIFY(!box.isVisible());
        }
        frmAbout again(env.ctx, &main, nullptr);
        again.show();
        QCOMPARE(shownTexts(again), first);
        QCOMPARE(textColour(again.label1), frmAbout::linkColour());
        QCOMPARE(first.size(), 10 + 1); // ten controls and the caption
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void okCloses()
    {
        TestEnvironment env;
        FakeMainWindow main;
        frmAbout box(env.ctx, &main, nullptr);
        box.show();
        QVERIFY(box.isVisible());
        QTest::mouseClick(box.cmdOK, Qt::LeftButton);
        QVERIFY(!box.isVisible());
        box.show();
        QTest::keyClick(&box, Qt::Key_Return);
        QVERIFY(!box.isVisible());
    }

    void systemInfoStartsTheRegisteredTool()
    {
        TestEnvironment env;
        FakeMainWindow main;
        frmAbout box(env.ctx, &main, nullptr);
        auto source = std::make_shared<MemoryKeyValueSource>();
        source->setText(KeyRoots::LocalMachine, MsInfoKey, MsInfoPathValue, QStringLiteral("/opt/tools/sysinfo"));
        source->setText(KeyRoots::LocalMachine, MsInfoLocationKey, MsInfoLocationValue, QStringLiteral("/bin/sh"));
        box.setKeyValueSource(source);
        QStringList started;
        box.setProgramStarter([&](const QString& p) {
            started << p;
            return true;
        });
        QTest::mouseClick(box.CmdSystem, Qt::LeftButton);
        QCOMPARE(started, QStringList{QStringLiteral("/opt/tools/sysinfo")});
        QCOMPARE(env.prompts.count(), 0);

        QString value;
        QVERIFY(box.GetKeyValue(KeyRoots::LocalMachine, MsInfoLocationKey, MsInfoLocationValue, value));
        QCOMPARE(value, QStringLiteral("/bin/sh"));
    }

    void systemInfoUnavailable_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("no tool") << false;
        QTest::newRow("tool does not start") << true;
    }
    void systemInfoUnavailable()
    {
        QFETCH(bool, registered);
        TestEnvironment env;
        FakeMainWindow main;
        frmAbout box(env.ctx, &main, nullptr);
        auto source = std::make_shared<MemoryKeyValueSource>();
        if (registered)
            source->setText(KeyRoots::LocalMachine, MsInfoKey, MsInfoPathValue, QStringLiteral("/nowhere/sysinfo"));
        box.setKeyValueSource(source);
        box.setProgramStarter([](const QString&) { return false; });
        env.prompts.answerMessage(PromptAnswer::Ok);
        box.CmdSystem_Click();
        QCOMPARE(env.prompts.count(), 1);
        QCOMPARE(env.prompts.last().text, QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(env.prompts.last().title, QStringLiteral("Ludora"));
        QCOMPARE(env.prompts.last().buttons, PromptButtons::Ok);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // With no source set, the box looks at this platform's stand-in: the SYSINFO setting.
    void systemInfoFollowsTheSetting()
    {
        TestEnvironment env;
        FakeMainWindow main;
        const QString tool = env.writeFile(QStringLiteral("bin/my-sysinfo"), "#!/bin/sh\n");
        QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
        env.settings->write(SettingKeys::SysInfo, tool);
        frmAbout box(env.ctx, &main, nullptr);
        QStringList started;
        box.setProgramStarter([&](const QString& p) {
            started << p;
            return true;
        });
        box.StartSysInfo();
        QCOMPARE(started, QStringList{tool});

        // Changed while the box is open: the next click uses the new value.
        const QString other = env.writeFile(QStringLiteral("bin/other"), "#!/bin/sh\n");
        QFile::setPermissions(other, QFile::permissions(other) | QFileDevice::ExeOwner);
        env.settings->write(SettingKeys::SysInfo, other);
        box.StartSysInfo();
        QCOMPARE(started.last(), other);
        QCOMPARE(env.prompts.count(), 0);
    }

    void linkChangesColourAndOpensTheManual()
    {
        TestEnvironment env;
        FakeMainWindow main;
        const QString manual = env.writeFile(QStringLiteral("manual/index.html"), "<html></html>");
        QList<QUrl> opened;
        setDesktopUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        frmAbout box(env.ctx, &main, nullptr);
        box.show();
        QCOMPARE(textColour(box.label1), QColor(0, 0, 255));
        QTest::mousePress(box.label1, Qt::LeftButton);
        QCOMPARE(textColour(box.label1), QColor(255, 255, 255));
        QVERIFY(opened.isEmpty());
        QTest::mouseRelease(box.label1, Qt::LeftButton);
        QCOMPARE(textColour(box.label1), QColor(0, 0, 255));
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(manual)});
        QCOMPARE(box.label1->toolTip(), manual);

        // Released outside the label: no click.
        QTest::mousePress(box.label1, Qt::LeftButton);
        QTest::mouseRelease(box.label1, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(opened.size(), 1);

        // A desktop that cannot open it: nothing happens, no message.
        setDesktopUrlOpener([](const QUrl&) { return false; });
        box.label1_Click();
        QCOMPARE(env.prompts.count(), 0);
    }

    // No manual anywhere: the link opens nothing and says nothing.
    void linkWithoutAManual()
    {
        TestEnvironment env;
        FakeMainWindow main;
        QList<QUrl> opened;
        setDesktopUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        frmAbout box(env.ctx, &main, nullptr);
        box.show();
        QVERIFY(box.linkAddress().isEmpty());
        QTest::mouseClick(box.label1, Qt::LeftButton);
        QVERIFY(opened.isEmpty());
        QCOMPARE(env.prompts.count(), 0);
    }
};

LUDORA_TEST_MAIN(TestFrmAbout)
#include "test_frmabout.moc"
