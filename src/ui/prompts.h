#pragma once

#include <QString>

class QWidget;

namespace ludora {

enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Every message box and file or folder chooser of the program goes through this
// seam. The program installs QtPrompts; tests install a scripted one that records
// each call and answers from a queue, so no test ever blocks on a modal window.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual PromptAnswer message(QWidget* parent, const QString& text, const QString& title,
                                 PromptIcon icon = PromptIcon::None, PromptButtons buttons = PromptButtons::Ok) = 0;
    // filter in Qt's form: "Pictures (*.bmp *.jpg *.gif)". Empty result: cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& startPath,
                             const QString& filter) = 0;
    // Asks before replacing an existing file. Empty result: cancelled.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& startPath,
                             const QString& filter) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) = 0;
};

// The real dialogs.
class QtPrompts : public Prompts {
public:
    PromptAnswer message(QWidget* parent, const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons) override;
    QString openFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
};

} // namespace ludora
