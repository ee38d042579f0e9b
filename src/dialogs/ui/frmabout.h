#pragma once

#include "dialogs/sysinfo.h"

#include <QColor>
#include <QDialog>
#include <QUrl>
#include <memory>

class QLabel;
class QPushButton;

namespace ludora {

struct AppContext;
class MainWindowApi;
class KeyValueSource;

// The About box: title, version, credits, disclaimer, a link to the manual,
// and a button that starts the system information tool. It keeps nothing
// between openings.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(AppContext& ctx, MainWindowApi* main, QWidget* parent = nullptr);
    ~frmAbout() override;

    // Where the system information tool is looked up; by default this
    // platform's stand-in for the registry, built afresh at every look-up.
    void setKeyValueSource(std::shared_ptr<const KeyValueSource> source);
    // How the tool is started; by default detached, without a shell.
    void setProgramStarter(ProgramStarter starter);

    bool GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal) const;

    static QString linkText(); // what the link label shows: the manual's title
    QUrl linkAddress() const; // the installed manual's first page; empty when there is none
    static QString versionText(); // "Version " and the project's version: "Version 1.6.2"
    static QString creditsText(); // the thank-you lines of SSPanel1
    static QColor linkColour(); // the link label at rest: blue
    static QColor linkPressedColour(); // while pressed: white

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* SSPanel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* label1 = nullptr;
    QLabel* picIcon = nullptr;
    QPushButton* CmdSystem = nullptr;
    QPushButton* cmdOK = nullptr;

public Q_SLOTS:
    void cmdOK_Click();
    void CmdSystem_Click();
    // Finds and starts the system information tool, or says it is unavailable.
    void StartSysInfo();
    // Opens the manual with the desktop.
    void label1_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setLinkColour(const QColor& colour);
    QWidget* messageParent();

    AppContext& m_ctx;
    MainWindowApi* m_main;
    std::shared_ptr<const KeyValueSource> m_source;
    ProgramStarter m_start;
};

} // namespace ludora
