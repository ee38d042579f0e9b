#include "support/scriptedprompts.h"

#include <QTest>

namespace ludora::test {

ScriptedPrompts::~ScriptedPrompts()
{
    const QString p = problems();
    if (p.isEmpty())
        return;
    // The first failure of a test is the one worth reading.
    if (QTest::currentTestFunction() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(QStringLiteral("scripted prompts: ") + p), __FILE__, __LINE__);
    else if (!QTest::currentTestFunction())
        qWarning("scripted prompts: %s", qPrintable(p));
}

QList<ScriptedPrompts::Call> ScriptedPrompts::messages() const
{
    QList<Call> out;
    for (const Call& c : m_calls)
        if (c.kind == Kind::Message)
            out.append(c);
    return out;
}

void ScriptedPrompts::clear()
{
    m_calls.clear();
    m_messageAnswers.clear();
    m_fileAnswers.clear();
    m_folderAnswers.clear();
    m_unexpected.clear();
}

QString ScriptedPrompts::problems() const
{
    QStringList p = m_unexpected;
    if (!m_messageAnswers.isEmpty())
        p << QStringLiteral("%1 message answer(s) left over").arg(m_messageAnswers.size());
    if (!m_fileAnswers.isEmpty())
        p << QStringLiteral("%1 file answer(s) left over").arg(m_fileAnswers.size());
    if (!m_folderAnswers.isEmpty())
        p << QStringLiteral("%1 folder answer(s) left over").arg(m_folderAnswers.size());
    return p.join(QStringLiteral("; "));
}

PromptAnswer ScriptedPrompts::message(QWidget*, const QString& text, const QString& title, PromptIcon icon,
                                      PromptButtons buttons)
{
    m_calls.append({Kind::Message, text, title, icon, buttons, {}});
    if (!m_messageAnswers.isEmpty())
        return m_messageAnswers.dequeue();
    if (!m_lenient)
        m_unexpected << (buttons == PromptButtons::Ok ? QStringLiteral("unexpected message: \"%1\"")
                                                      : QStringLiteral("unexpected question: \"%1\""))
                            .arg(text);
    switch (buttons) {
    case PromptButtons::Ok: return PromptAnswer::Ok;
    case PromptButtons::OkCancel: return PromptAnswer::Cancel;
    case PromptButtons::YesNo: return PromptAnswer::No;
    case PromptButtons::YesNoCancel: return PromptAnswer::Cancel;
    }
    return PromptAnswer::Ok;
}

QString ScriptedPrompts::openFile(QWidget*, const QString& title, const QString& startPath, const QString& filter)
{
    m_calls.append({Kind::OpenFile, startPath, title, PromptIcon::None, PromptButtons::Ok, filter});
    if (m_fileAnswers.isEmpty()) {
        if (!m_lenient)
            m_unexpected << QStringLiteral("unexpected file chooser: \"%1\"").arg(title);
        return {};
    }
    return m_fileAnswers.dequeue();
}

QString ScriptedPrompts::saveFile(QWidget*, const QString& title, const QString& startPath, const QString& filter)
{
    m_calls.append({Kind::SaveFile, startPath, title, PromptIcon::None, PromptButtons::Ok, filter});
    if (m_fileAnswers.isEmpty()) {
        if (!m_lenient)
            m_unexpected << QStringLiteral("unexpected save dialog: \"%1\"").arg(title);
        return {};
    }
    return m_fileAnswers.dequeue();
}

QString ScriptedPrompts::chooseFolder(QWidget*, const QString& title, const QString& startFolder)
{
    m_calls.append({Kind::ChooseFolder, startFolder, title, PromptIcon::None, PromptButtons::Ok, {}});
    if (m_folderAnswers.isEmpty()) {
        if (!m_lenient)
            m_unexpected << QStringLiteral("unexpected folder chooser: \"%1\"").arg(title);
        return {};
    }
    return m_folderAnswers.dequeue();
}

} // namespace ludora::test
