#pragma once

#include <QString>

class QWidget;

namespace ludora {

// What the other windows may ask of the main window. The main window implements
// it; tests of the other windows use a small fake.
class MainWindowApi {
public:
    virtual ~MainWindowApi() = default;

    // Owner of the modal windows and the main window's caption (message titles).
    virtual QWidget* mainWidget() = 0;
    virtual QString caption() const { return {}; }

    // Applies the current filter again and rebuilds the tree.
    virtual void cmdGO_Click() = 0;
    // The bulk update from table files; showProgress 1 shows the busy window.
    virtual void UpdateFromVPT(int showProgress) = 0;

    // The details panel's boxes txtDet(0..12) and check boxes, by position.
    virtual QString detailText(int index) const = 0;
    virtual void setDetailText(int index, const QString& text) = 0;
    // Saves the shown record from the boxes, and the rules text on its own.
    virtual void cmdChange_Click() = 0;
    virtual void cmdSaveRules_Click() = 0;

    // The simulator location window, shown without waiting (the launcher uses it).
    virtual void showSimulatorSettings() = 0;
};

} // namespace ludora
