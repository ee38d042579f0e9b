#include "maintenance/ui/frmsettings.h"

#include <QStandardPaths>

#include "core/appcontext.h"
#include "maintenance/simulatorsetting.h"
#include "ui/prompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ludora {

frmSettings::frmSettings(AppContext& ctx, MainWindowApi* main, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_main(main)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));

    Label2 = new QLabel(QStringLiteral("VP Executable:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtDet[0] = new QLineEdit(this);
    txtDet[0]->setObjectName(QStringLiteral("txtDet0"));
    txtDet[0]->setPlaceholderText(QStringLiteral("VPinballX_BGFX (VPinballX_GL is deprecated)"));
    txtDet[0]->setMinimumWidth(320);
    Label2->setBuddy(txtDet[0]);
    cmdExeLoc = new QPushButton(QStringLiteral("**"), this);
    cmdExeLoc->setObjectName(QStringLiteral("cmdExeLoc"));
    cmdExeLoc->setToolTip(QStringLiteral("Browse for the simulator's program"));
    cmdExeLoc->setAutoDefault(false);

    lblArgs = new QLabel(QStringLiteral("&Arguments:"), this);
    lblArgs->setObjectName(QStringLiteral("lblArgs"));
    txtArgs = new QLineEdit(this);
    txtArgs->setObjectName(QStringLiteral("txtArgs"));
    txtArgs->setPlaceholderText(QStringLiteral("From the program's name"));
    txtArgs->setToolTip(QStringLiteral("%TABLE% stands for the table's path, %WINTABLE% for the same path "
                                       "as Wine sees it. Leave it empty to let the program's name decide."));
    lblArgs->setBuddy(txtArgs);

    auto* lblPreset = new QLabel(QStringLiteral("&Preset:"), this);
    lblPreset->setObjectName(QStringLiteral("lblPreset"));
    cboPreset = new QComboBox(this);
    cboPreset->setObjectName(QStringLiteral("cboPreset"));
    for (const SimulatorPreset& p : simulatorPresets())
        cboPreset->addItem(p.name);
    cboPreset->setPlaceholderText(QStringLiteral("Pick a preset"));
    lblPreset->setBuddy(cboPreset);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(txtDet[0], 0, 1);
    grid->addWidget(cmdExeLoc, 0, 2);
    grid->addWidget(lblArgs, 1, 0);
    grid->addWidget(txtArgs, 1, 1, 1, 2);
    grid->addWidget(lblPreset, 2, 0);
    grid->addWidget(cboPreset, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OKButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelButton, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);

    connect(cmdExeLoc, &QPushButton::clicked, this, &frmSettings::cmdExeLoc_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmSettings::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmSettings::CancelButton_Click);
    connect(cboPreset, &QComboBox::activated, this, &frmSettings::applyPreset);

    // Load.
    if (m_ctx.settings) {
        txtDet[0]->setText(storedSimulatorPath(*m_ctx.settings));
        txtArgs->setText(storedSimulatorArguments(*m_ctx.settings));
    }
    selectMatchingPreset();
}

void frmSettings::selectMatchingPreset()
{
    const QList<SimulatorPreset> presets = simulatorPresets();
    int match = -1;
    for (int i = 0; i < presets.size() && match < 0; ++i) {
        if (presets[i].argumentTemplate == txtArgs->text()
            && (!presets[i].program || *presets[i].program == txtDet[0]->text()))
            match = i;
    }
    cboPreset->setCurrentIndex(match);
}

void frmSettings::cmdExeLoc_Click()
{
    if (!m_ctx.prompts)
        return;
    // The Linux builds of the simulator have no ending, so every file can be picked too.
    // An empty box starts at VPinballX_BGFX, the standalone build's program now
    // (VPinballX_GL is deprecated: the simulator's issue #2825).
    QString start = txtDet[0]->text();
    if (start.isEmpty())
        start = QStandardPaths::findExecutable(QStringLiteral("VPinballX_BGFX"));
    const QString chosen = m_ctx.prompts->openFile(this, QStringLiteral("Select Visual Pinball Executable"), start,
                                                   QStringLiteral("Executables (*.Exe);;All files (*)"));
    // A cancelled chooser keeps what the box held.
    if (!chosen.isEmpty())
        txtDet[0]->setText(chosen);
}

void frmSettings::OKButton_Click()
{
    const QString path = txtDet[0]->text();
    if (!isAcceptableSimulatorPath(path)) {
        if (m_ctx.prompts)
            m_ctx.prompts->message(this, QStringLiteral("Please select a valid Executable"), applicationTitle(),
                                   PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    if (const QString problem = simulatorArgumentsProblem(txtArgs->text()); !problem.isEmpty()) {
        if (m_ctx.prompts)
            m_ctx.prompts->message(this, problem, applicationTitle(), PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    storeSimulatorPath(m_ctx, path);
    storeSimulatorArguments(m_ctx, txtArgs->text().trimmed());
    accept();
}

void frmSettings::CancelButton_Click()
{
    reject();
}

void frmSettings::applyPreset(int index)
{
    const QList<SimulatorPreset> presets = simulatorPresets();
    if (index < 0 || index >= presets.size())
        return;
    txtArgs->setText(presets[index].argumentTemplate);
    if (presets[index].program)
        txtDet[0]->setText(*presets[index].program);
    cboPreset->setCurrentIndex(index);
}

} // namespace ludora
