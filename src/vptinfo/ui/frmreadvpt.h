#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QUrl;

namespace ludora {

struct AppContext;
class MainWindowApi;
class PictureBox;

// "Table Information": what a table file says about itself in its TableInfo
// storage (the nine standard texts, the custom streams, the screenshot), with
// Send Mail, Go To Site, and Update Ludora Details, which copies the name,
// author, version, blurb, company, year and rules into the record the main
// window shows. Shown modally with the main window as owner.
class frmReadVPT : public QDialog {
    Q_OBJECT
public:
    frmReadVPT(AppContext& ctx, MainWindowApi* main, QWidget* parent = nullptr);
    ~frmReadVPT() override;

    // Hands a mail or web address to the desktop; false when that failed. Only
    // mailto:, http: and https: addresses ever get here. Tests record instead.
    using UrlOpener = std::function<bool(const QUrl&)>;
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    QString fileName() const { return m_fileName; }
    // The file is being read (on a worker thread); loaded() comes when the
    // boxes show it.
    bool isLoading() const { return m_loading; }
    const QStringList& customStreams() const { return m_customStreams; }
    int customElementCount() const { return m_customCount; }
    // The text of txtInfo(index), whichever kind of box it is.
    QString infoText(int index) const;
    void setInfoText(int index, const QString& text);

    // txtInfo(0..5) are QLineEdit, (6..8) QPlainTextEdit; each carries its
    // stream's name in the property "tag".
    std::array<QWidget*, 9> txtInfo{};
    std::array<QLabel*, 9> lblInfo{};
    QLabel* lblCustom = nullptr;
    QLabel* lblPreview = nullptr;
    QComboBox* cboCustom = nullptr;
    QPlainTextEdit* txtCustom = nullptr;
    PictureBox* picThm = nullptr;
    QPushButton* cmdUpdateFace = nullptr;
    QPushButton* cmdMail = nullptr;
    QPushButton* cmdSite = nullptr;
    QPushButton* Command1 = nullptr;

Q_SIGNALS:
    void loaded();

public Q_SLOTS:
    // Fills the window for a table file and shows it modally; returns when the
    // window has closed.
    void StartUP(const QString& strTableName);
    // The filling alone: custom list, screenshot and the nine boxes, read from
    // the file anew on a worker thread, so a slow file never freezes the
    // window; a file asked for later wins over one still being read.
    void loadTable(const QString& strTableName);
    // Shows the custom stream picked in cboCustom.
    void cboCustom_Click(int index);
    void cmdMail_Click();
    void cmdSite_Click();
    void cmdUpdateFace_Click();
    void Command1_Click();

private:
    void openAddress(const QString& address, const QUrl& url);

    AppContext& m_ctx;
    MainWindowApi* m_main;
    QString m_fileName;
    QStringList m_customStreams;
    int m_customCount = 0;
    bool m_loading = false;
    int m_loadRequest = 0; // the latest loadTable, so older reads are dropped
    UrlOpener m_openUrl;
};

// The main window's cmdReadInfo ("View Table Info from VPT") and its tree's
// pop-up entry mnuTI: opens the window for the selected node's tag (a table's
// FileName), or says "There is no table Information for this table" when the
// node is no table or its file carries no TableInfo.
void showTableInfo(AppContext& ctx, MainWindowApi* main, const QString& selectedTag);

} // namespace ludora
