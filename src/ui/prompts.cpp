#include "ui/prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace ludora {

PromptAnswer QtPrompts::message(QWidget* parent, const QString& text, const QString& title, PromptIcon icon,
                                PromptButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    // Message lines are separated by a carriage return; show them as line breaks.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    switch (icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    default:
        return buttons == PromptButtons::Ok      ? PromptAnswer::Ok
            : buttons == PromptButtons::OkCancel ? PromptAnswer::Cancel
            : buttons == PromptButtons::YesNo    ? PromptAnswer::No
                                                 : PromptAnswer::Cancel;
    }
}

QString QtPrompts::openFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, startPath, filter);
}

QString QtPrompts::saveFile(QWidget* parent, const QString& title, const QString& startPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, startPath, filter);
}

QString QtPrompts::chooseFolder(QWidget* parent, const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

} // namespace ludora
