#include "dialogs/ui/frmabout.h"

#include "core/appcontext.h"
#include "core/datafolder.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "dialogs/helpcontents.h"
#include "dialogs/keyvaluesource.h"
#include "dialogs/ui/desktopopener.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>
#include <QVersionNumber>

static void initDialogsResources()
{
    Q_INIT_RESOURCE(dialogs);
}

namespace ludora {

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPixmap programPicture(int size)
{
    QIcon icon(QStringLiteral(":/dialogs/ludora.svg"));
    if (icon.isNull())
        icon = QApplication::windowIcon();
    return icon.pixmap(size, size);
}

} // namespace

frmAbout::frmAbout(AppContext& ctx, MainWindowApi* main, QWidget* parent)
    : QDialog(parent ? parent : (main ? main->mainWidget() : nullptr)), m_ctx(ctx), m_main(main),
      m_start(startProgramDetached)
{
    initDialogsResources();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + applicationTitle());
    setModal(true);

    picIcon = makeLabel(this, QStringLiteral("picIcon"));
    picIcon->setPixmap(programPicture(96));
    picIcon->setFixedSize(96, 96);
    picIcon->setAlignment(Qt::AlignCenter);

    lblTitle = makeLabel(this, QStringLiteral("lblTitle"), applicationTitle());
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.0);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    lblVersion = makeLabel(this, QStringLiteral("lblVersion"), versionText());
    QFont versionFont = lblVersion->font();
    versionFont.setBold(true);
    lblVersion->setFont(versionFont);

    lblDescription = makeLabel(this, QStringLiteral("lblDescription"),
                               QStringLiteral("A front end for Visual Pinball, written by the Ludora developers."));
    lblDescription->setWordWrap(true);

    // The credits are put together each time the box loads.
    SSPanel1 = makeLabel(this, QStringLiteral("SSPanel1"), creditsText());
    SSPanel1->setFrameShape(QFrame::Panel);
    SSPanel1->setFrameShadow(QFrame::Sunken);
    SSPanel1->setMargin(8);
    SSPanel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SSPanel1->setWordWrap(true);
    SSPanel1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Label2 = makeLabel(this, QStringLiteral("Label2"),
                       QStringLiteral("Special thanks to the author of VPLauncher for allowing Ludora to import "
                                      "its data, so that years of table descriptions are not lost when you move "
                                      "to Ludora."));
    Label2->setWordWrap(true);

    lblDisclaimer = makeLabel(this, QStringLiteral("lblDisclaimer"),
                              QStringLiteral("Disclaimer: this software is distributed freely and is provided as "
                                             "is. Its author accepts no responsibility for any damage, loss of data "
                                             "or other harm that may result from its use."));
    lblDisclaimer->setWordWrap(true);
    QPalette disclaimerPalette = lblDisclaimer->palette();
    disclaimerPalette.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    lblDisclaimer->setPalette(disclaimerPalette);
    QFont smallFont = lblDisclaimer->font();
    smallFont.setPointSizeF(smallFont.pointSizeF() * 0.9);
    lblDisclaimer->setFont(smallFont);

    // The project has no web site of its own yet: the link opens the manual that
    // came with the program.
    label1 = makeLabel(this, QStringLiteral("label1"), linkText());
    QFont linkFont = label1->font();
    linkFont.setUnderline(true);
    label1->setFont(linkFont);
    label1->setCursor(Qt::PointingHandCursor);
    const QUrl manual = linkAddress();
    label1->setToolTip(manual.isEmpty() ? QStringLiteral("The manual is not installed") : manual.toLocalFile());
    label1->setAutoFillBackground(false);
    label1->installEventFilter(this);
    setLinkColour(linkColour());

    CmdSystem = new QPushButton(QStringLiteral("&System Info"), this);
    CmdSystem->setObjectName(QStringLiteral("CmdSystem"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(CmdSystem, &QPushButton::clicked, this, &frmAbout::CmdSystem_Click);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(lblTitle);
    heading->addWidget(lblVersion);
    heading->addSpacing(6);
    heading->addWidget(lblDescription);
    heading->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addLayout(heading, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label1, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(CmdSystem);
    bottom->addWidget(cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(SSPanel1);
    layout->addWidget(Label2);
    layout->addWidget(line);
    layout->addWidget(lblDisclaimer);
    layout->addLayout(bottom);

    // Wrapped texts: the height follows from the width in the user's font.
    setFixedWidth(600);
    const int h = heightForWidth(600);
    setFixedHeight(h > 0 ? h : sizeHint().height());
    cmdOK->setFocus();
}

frmAbout::~frmAbout() = default;

QString frmAbout::linkText()
{
    return QStringLiteral("Ludora User's Guide");
}

QUrl frmAbout::linkAddress() const
{
    // Looked up at every use, like Help > Contents: the data folder's manual first.
    const QString index = findResource(m_ctx.dataFolder, ManualIndexName);
    return index.isEmpty() ? QUrl() : QUrl::fromLocalFile(index);
}

QString frmAbout::versionText()
{
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(LUDORA_VERSION));
    return QStringLiteral("Version %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString frmAbout::creditsText()
{
    const QStringList lines = {
        QStringLiteral("Thanks to:"),
        QStringLiteral("    The Visual Pinball developers, for the simulator that makes it all possible"),
        QStringLiteral("    The VPinMAME team, for bringing the real machines' ROMs back to life"),
        QStringLiteral("    The VPForums and Pinball Nirvana communities, for testing and ideas"),
        QStringLiteral("    The cabinet builders who sent in their catalogues and bug reports"),
        QStringLiteral("    The Qt, SQLite, libgsf and libjpeg-turbo projects"),
        QStringLiteral("    This program makes use of content from the Pinball Memory Maps project."),
        QString(),
        QStringLiteral("And a big thank you to all the table authors, whose work makes this worth doing!"),
    };
    return lines.join(QLatin1Char('\n'));
}

QColor frmAbout::linkColour()
{
    return QColor(0, 0, 255);
}

QColor frmAbout::linkPressedColour()
{
    return QColor(255, 255, 255);
}

void frmAbout::setKeyValueSource(std::shared_ptr<const KeyValueSource> source)
{
    m_source = std::move(source);
}

void frmAbout::setProgramStarter(ProgramStarter starter)
{
    m_start = starter ? std::move(starter) : ProgramStarter(startProgramDetached);
}

bool frmAbout::GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal) const
{
    if (m_source)
        return ludora::GetKeyValue(*m_source, KeyRoot, KeyName, SubKeyRef, KeyVal);
    const QString setting = m_ctx.settings ? m_ctx.settings->read(SettingKeys::SysInfo) : QString();
    return ludora::GetKeyValue(systemKeyValueSource(setting), KeyRoot, KeyName, SubKeyRef, KeyVal);
}

void frmAbout::cmdOK_Click()
{
    close();
}

void frmAbout::CmdSystem_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    SysInfoLaunch launch;
    if (m_source) {
        launch = launchSystemInformation(*m_source, m_start);
    } else {
        // Built at every look-up, so a SYSINFO just set or a tool just installed counts.
        const QString setting = m_ctx.settings ? m_ctx.settings->read(SettingKeys::SysInfo) : QString();
        launch = launchSystemInformation(systemKeyValueSource(setting), m_start);
    }
    if (!launch.started && m_ctx.prompts)
        m_ctx.prompts->message(messageParent(), SysInfoUnavailableMessage, applicationTitle(), PromptIcon::None,
                               PromptButtons::Ok);
}

void frmAbout::label1_Click()
{
    const QUrl url = linkAddress();
    if (url.isLocalFile())
        openWithDesktop(url); // no manual, or no viewer: nothing happens
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label1) {
        if (event->type() == QEvent::MouseButtonPress) {
            setLinkColour(linkPressedColour());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            setLinkColour(linkColour());
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && label1->rect().contains(mouse->position().toPoint()))
                label1_Click();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::setLinkColour(const QColor& colour)
{
    QPalette p = label1->palette();
    p.setColor(QPalette::WindowText, colour);
    label1->setPalette(p);
}

QWidget* frmAbout::messageParent()
{
    return this;
}

} // namespace ludora
