#include "maintenance/ui/frmcrc.h"

#include "core/appcontext.h"
#include "maintenance/updatecrcs.h"
#include "ui/prompts.h"
#include "ui/screenfit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ludora {

frmCRC::frmCRC(AppContext& ctx, MainWindowApi* main, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_main(main)
{
    setObjectName(QStringLiteral("frmCRC"));
    setWindowTitle(QStringLiteral("CRC Utility - Update all CRC Values in database"));
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(Label1->fontMetrics().height() * 2);

    prgCRC = new QProgressBar(this);
    prgCRC->setObjectName(QStringLiteral("prgCRC"));
    prgCRC->setRange(0, 1);
    prgCRC->setValue(0);
    prgCRC->setFormat(QStringLiteral("%v of %m tables"));

    Command1 = new QPushButton(QStringLiteral("&Update CRC's"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(prgCRC);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resizeWithinScreen(this, QSize(520, 130));

    connect(Command1, &QPushButton::clicked, this, &frmCRC::Command1_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCRC::cmdCancel_Click);

    m_updater = std::make_unique<CrcUpdater>(*ctx.catalogue);
    connect(m_updater.get(), &CrcUpdater::rowDone, this,
            [this](const QString& name, const QString& crc, qint64 done, qint64 total) {
                if (!crc.isEmpty())
                    Label1->setText(QStringLiteral("Processing: ") + name + QStringLiteral("  ") + crc);
                prgCRC->setRange(0, int(std::clamp<qint64>(total, 1, INT_MAX)));
                prgCRC->setValue(int(std::min<qint64>(done, INT_MAX)));
            });
    connect(m_updater.get(), &CrcUpdater::finished, this,
            [this](CrcUpdater::Outcome outcome) { onFinished(int(outcome)); });
}

frmCRC::~frmCRC() = default;

void frmCRC::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The update starts once, as soon as the window is up.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &frmCRC::Command1_Click);
    }
}

void frmCRC::Command1_Click()
{
    if (m_busy)
        return;
    m_started = true;
    m_busy = true;
    Command1->setEnabled(false);
    cmdCancel->setEnabled(true);
    m_updater->start();
}

void frmCRC::cmdCancel_Click()
{
    if (!m_busy)
        return;
    cmdCancel->setEnabled(false);
    m_updater->cancel();
}

void frmCRC::onFinished(int outcome)
{
    m_busy = false;
    Command1->setEnabled(true);
    cmdCancel->setEnabled(false);
    if (CrcUpdater::Outcome(outcome) == CrcUpdater::Outcome::Failed) {
        // The window stays on its last status text; the CRCs written so far stay.
        if (m_ctx.prompts)
            m_ctx.prompts->message(this, m_updater->failureMessage(), applicationTitle(), PromptIcon::None,
                                   PromptButtons::Ok);
        Q_EMIT updateEnded(false);
        return;
    }
    if (CrcUpdater::Outcome(outcome) == CrcUpdater::Outcome::Cancelled) {
        // Stopped by the user: what was written stays; the window closes without
        // claiming the task complete.
        Label1->setText(QStringLiteral("Stopped: the CRCs updated so far are kept."));
        Q_EMIT updateEnded(false);
        accept();
        return;
    }
    Label1->setText(QStringLiteral("Task Complete!"));
    Q_EMIT updateEnded(true);
    accept();
}

void frmCRC::reject()
{
    if (m_busy)
        return; // refused without a word while the update runs
    QDialog::reject();
}

void frmCRC::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace ludora
