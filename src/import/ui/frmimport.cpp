#include "import/ui/frmimport.h"

#include "core/appcontext.h"
#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/filesystem.h"
#include "import/vplauncherimport.h"
#include "ui/mainwindowapi.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ludora {

namespace {

const QString kStart = QStringLiteral("Start");
const QString kDone = QStringLiteral("Done");

// The locale's short date, with the year in four digits so that every date reads
// back as itself.
QString dateBoxFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QLabel* progressLine(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Long table names must not stretch the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumHeight(label->fontMetrics().height());
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

frmImport::frmImport(AppContext& ctx, MainWindowApi* main, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_main(main)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import VPLauncher Data"));

    optImport[0] = new QRadioButton(QStringLiteral("All Files"), this);
    optImport[1] = new QRadioButton(QStringLiteral("Files added"), this);
    for (size_t i = 0; i < optImport.size(); ++i)
        optImport[i]->setObjectName(QStringLiteral("optImport%1").arg(i));
    optImport[0]->setChecked(true);

    lblAfter = new QLabel(QStringLiteral("AFTER"), this);
    lblAfter->setObjectName(QStringLiteral("lblAfter"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setMinimumContentsLength(14);
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblAfter->setBuddy(Combo1);

    cmdImport = new QPushButton(kStart, this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdImport->setDefault(true);
    cmdImport->setMinimumWidth(96);

    lblReading = progressLine("lblReading", this);
    lblWriting = progressLine("lblWriting", this);
    lblSkipped = progressLine("lblSkipped", this);

    auto* choices = new QGridLayout;
    choices->addWidget(optImport[0], 0, 0);
    choices->addWidget(optImport[1], 1, 0);
    choices->addWidget(lblAfter, 1, 1);
    choices->addWidget(Combo1, 1, 2);
    choices->setColumnStretch(3, 1);
    choices->setHorizontalSpacing(12);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdImport);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addSpacing(4);
    layout->addWidget(rule);
    layout->addWidget(lblReading);
    layout->addWidget(lblWriting);
    layout->addWidget(lblSkipped);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    connect(cmdImport, &QPushButton::clicked, this, &frmImport::cmdImport_Click);

    Form_Load();
}

void frmImport::Form_Load()
{
    Combo1->clear();
    DbError error;
    const QList<QDate> days = m_ctx.catalogue ? distinctAddedDays(*m_ctx.catalogue, &error) : QList<QDate>();
    const QString format = dateBoxFormat();
    const QLocale locale;
    for (const QDate& d : days)
        Combo1->addItem(locale.toString(d, format), d);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QStringLiteral("Select a Date"));
}

std::optional<QDate> frmImport::chosenDate() const
{
    const QString text = Combo1->currentText().trimmed();
    const int item = Combo1->findText(text);
    if (item >= 0)
        return Combo1->itemData(item).toDate();
    if (const auto typed = parseUserDate(text))
        return typed->date();
    const QDate d = QLocale().toDate(text, dateBoxFormat());
    if (d.isValid())
        return d;
    return std::nullopt;
}

void frmImport::SetBusy(bool busy)
{
    for (QRadioButton* opt : optImport)
        opt->setEnabled(!busy);
    Combo1->setEnabled(!busy);
    cmdImport->setEnabled(!busy);
    m_busy = busy;
}

void frmImport::report(const QString& text, PromptIcon icon)
{
    if (m_ctx.prompts)
        m_ctx.prompts->message(this, text, applicationTitle(), icon, PromptButtons::Ok);
}

void frmImport::cmdImport_Click()
{
    if (m_busy)
        return;
    if (cmdImport->text() == kDone) {
        refreshMainWindowOnce();
        accept();
        return;
    }
    if (optImport[0]->isChecked())
        ImportDAT(false);
    else if (chosenDate())
        ImportDAT(true);
    else
        report(QStringLiteral("Please enter a valid date"), PromptIcon::None);
}

void frmImport::keepResponsive()
{
    // Often enough to repaint and answer the window manager; not on every line,
    // which would spend the run repainting.
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= 30) {
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
}

void frmImport::ImportDAT(bool useDate)
{
    if (m_busy)
        return;
    SetBusy(true);

    DatImportOptions options;
    if (useDate) {
        options.addedAfter = chosenDate();
        if (!options.addedAfter) {
            report(QStringLiteral("Please enter a valid date"), PromptIcon::None);
            SetBusy(false);
            return;
        }
    }

    const QString path = m_ctx.prompts
        ? m_ctx.prompts->openFile(this, QStringLiteral("Locate DAT File"),
                                  QDir(m_ctx.dataFolder).filePath(QStringLiteral("vpLauncher.dat")),
                                  // File names differ in case on this system; VPLauncher wrote both spellings.
                                  QStringLiteral("VPlauncher.DAT (VPlauncher.dat vpLauncher.dat vplauncher.dat "
                                                 "VPLauncher.dat VPLAUNCHER.DAT)"))
        : QString();
    if (FileSystem::GetFileName(path).isEmpty() || !FileSystem::FileExists(path)) {
        report(QStringLiteral("The selected File is not a valid VPLauncher.dat file"), PromptIcon::None);
        SetBusy(false);
        return;
    }

    m_updated = 0;
    m_sinceEvents.invalidate();
    const auto onStep = [this](const DatImportStep& step) {
        switch (step.kind) {
        case DatImportStep::Kind::Reading:
            keepResponsive();
            lblReading->clear();
            lblWriting->clear();
            lblReading->setText(QStringLiteral("Reading: ") + step.record->name + QStringLiteral(" CRC: ")
                                + step.record->crcField);
            break;
        case DatImportStep::Kind::Written:
            lblWriting->setText(QStringLiteral("Witing values from ") + step.record->name
                                + QStringLiteral(" to database"));
            break;
        case DatImportStep::Kind::Skipped:
            keepResponsive();
            lblSkipped->setText(QStringLiteral("Skipped: %1").arg(step.skipped));
            break;
        case DatImportStep::Kind::NoMatch:
        case DatImportStep::Kind::Refused: break;
        }
    };

    lblSkipped->clear();
    DatImportResult result;
    if (m_ctx.catalogue) {
        result = importDatFile(*m_ctx.catalogue, path, options, onStep);
    } else {
        result.failure = DatImportResult::Failure::Catalogue;
        result.error.description = QStringLiteral("The catalogue is not open.");
    }

    if (!result.ok()) {
        lblReading->clear();
        lblWriting->clear();
        lblSkipped->clear();
        if (result.failure == DatImportResult::Failure::File)
            report(QStringLiteral("Could not read ") + QDir::toNativeSeparators(path) + QLatin1Char('\r')
                       + result.error.description,
                   PromptIcon::Critical);
        else
            report(QStringLiteral("The catalogue was not changed.") + QLatin1Char('\r') + result.error.description,
                   PromptIcon::Critical);
        SetBusy(false);
        return;
    }

    m_updated = result.updated;
    if (m_updated == 0) {
        lblWriting->setText(QStringLiteral("Task Complete %1 records updated").arg(m_updated));
    } else {
        lblWriting->setText(QStringLiteral("Task Complete!"));
        lblReading->clear();
        cmdImport->setText(kDone);
        m_changedCatalogue = true;
    }
    SetBusy(false);
    cmdImport->setFocus();
}

void frmImport::refreshMainWindowOnce()
{
    // The tree and the details panel must not go on showing the values the import
    // replaced: saving the shown record would write them back.
    if (m_changedCatalogue && !m_mainRefreshed && m_main) {
        m_mainRefreshed = true;
        m_main->cmdGO_Click();
    }
}

void frmImport::done(int result)
{
    if (m_busy)
        return;
    refreshMainWindowOnce();
    QDialog::done(result);
}

void frmImport::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    refreshMainWindowOnce();
    QDialog::closeEvent(event);
}

} // namespace ludora
