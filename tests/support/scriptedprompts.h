#pragma once

#include "ui/prompts.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace ludora::test {

// Prompts for tests: records every call and answers from a queue. A prompt that
// comes with no answer queued, an OK-only message too, is unexpected: it is
// answered with the safe default (OK / Cancel / No / empty) and fails the test
// when the prompts go out of scope, and so do answers left over. A test that
// expects a message queues its answer (answerMessage(PromptAnswer::Ok)).
class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts() = default;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;
    ~ScriptedPrompts() override;

    enum class Kind { Message, OpenFile, SaveFile, ChooseFolder };
    struct Call {
        Kind kind;
        QString text; // message text, or the chooser's start path
        QString title;
        PromptIcon icon = PromptIcon::None;
        PromptButtons buttons = PromptButtons::Ok;
        QString filter;
    };

    // Queue answers, consumed in order by the next prompts of the matching kind.
    void answerMessage(PromptAnswer a) { m_messageAnswers.enqueue(a); }
    void answerFile(const QString& path) { m_fileAnswers.enqueue(path); } // open and save
    void answerFolder(const QString& path) { m_folderAnswers.enqueue(path); }
    // Answers every prompt that comes with no queued answer by its default, silently.
    void setLenient(bool on) { m_lenient = on; }

    const QList<Call>& calls() const { return m_calls; }
    QList<Call> messages() const;
    const Call& last() const { return m_calls.last(); }
    int count() const { return int(m_calls.size()); }
    void clear();
    // Empty when every prompt was expected and every answer used; otherwise what went wrong.
    QString problems() const;

    PromptAnswer message(QWidget* parent, const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons) override;
    QString openFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;

private:
    QList<Call> m_calls;
    QQueue<PromptAnswer> m_messageAnswers;
    QQueue<QString> m_fileAnswers;
    QQueue<QString> m_folderAnswers;
    QStringList m_unexpected;
    bool m_lenient = false;
};

} // namespace ludora::test

// Fails the test here (and not only when the prompts go out of scope) when a
// prompt came unasked or a queued answer was not used.
#define LUDORA_VERIFY_PROMPTS(p) QVERIFY2((p).problems().isEmpty(), qPrintable((p).problems()))
