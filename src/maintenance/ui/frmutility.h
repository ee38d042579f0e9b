#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ludora {

struct AppContext;
class MainWindowApi;

// "Global Path Change": moves one kind of stored path from one folder to another.
class frmUtility : public QDialog {
    Q_OBJECT
public:
    frmUtility(AppContext& ctx, MainWindowApi* main, QWidget* parent = nullptr);

    std::array<QRadioButton*, 4> optType{};
    QLabel* lblExisting = nullptr;
    QLineEdit* txtExisting = nullptr;
    QLabel* lblNew = nullptr;
    QLineEdit* txtNew = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The tag of the first selected option ("Table", "Picture", "Flyer", "Rules").
    QString selectedTag() const;

public Q_SLOTS:
    void OKButton_Click();
    void CancelButton_Click();

private:
    AppContext& m_ctx;
    MainWindowApi* m_main;
};

} // namespace ludora
