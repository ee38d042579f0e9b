#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ludora {

struct AppContext;
class MainWindowApi;

// "Settings": where the simulator's program is, and the arguments it is started
// with. OK stores both; Cancel stores nothing.
class frmSettings : public QDialog {
    Q_OBJECT
public:
    frmSettings(AppContext& ctx, MainWindowApi* main, QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    std::array<QLineEdit*, 1> txtDet{};
    QPushButton* cmdExeLoc = nullptr;
    QLabel* lblArgs = nullptr;
    QLineEdit* txtArgs = nullptr;
    QComboBox* cboPreset = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

public Q_SLOTS:
    void cmdExeLoc_Click();
    void OKButton_Click();
    void CancelButton_Click();
    // Fills the boxes from one of simulatorPresets().
    void applyPreset(int index);

private:
    void selectMatchingPreset();

    AppContext& m_ctx;
    MainWindowApi* m_main;
};

} // namespace ludora
