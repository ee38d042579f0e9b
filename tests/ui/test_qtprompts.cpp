#include "support/testmain.h"
#include "ui/prompts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

using namespace ludora;

// The real message boxes: which button the user presses is the answer the program gets.
class TestQtPrompts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("pressed"); // QMessageBox::StandardButton
        QTest::addColumn<int>("answer");
        QTest::newRow("OK alone") << int(PromptButtons::Ok) << int(QMessageBox::Ok) << int(PromptAnswer::Ok);
        QTest::newRow("OK of OK/Cancel") << int(PromptButtons::OkCancel) << int(QMessageBox::Ok)
                                         << int(PromptAnswer::Ok);
        QTest::newRow("Cancel of OK/Cancel")
            << int(PromptButtons::OkCancel) << int(QMessageBox::Cancel) << int(PromptAnswer::Cancel);
        QTest::newRow("Yes") << int(PromptButtons::YesNo) << int(QMessageBox::Yes) << int(PromptAnswer::Yes);
        QTest::newRow("No") << int(PromptButtons::YesNo) << int(QMessageBox::No) << int(PromptAnswer::No);
        QTest::newRow("Cancel of three") << int(PromptButtons::YesNoCancel) << int(QMessageBox::Cancel)
                                         << int(PromptAnswer::Cancel);
    }
    void answers()
    {
        QFETCH(int, buttons);
        QFETCH(int, pressed);
        QFETCH(int, answer);
        QString shownText;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            box->button(QMessageBox::StandardButton(pressed))->click();
        });
        QtPrompts prompts;
        const PromptAnswer got = prompts.message(nullptr, QStringLiteral("Line one\rLine two"), QStringLiteral("Title"),
                                                 PromptIcon::Question, PromptButtons(buttons));
        QCOMPARE(int(got), answer);
        QCOMPARE(shownText, QStringLiteral("Line one\nLine two")); // a carriage return separates lines
    }
};

LUDORA_TEST_MAIN(TestQtPrompts)
#include "test_qtprompts.moc"
