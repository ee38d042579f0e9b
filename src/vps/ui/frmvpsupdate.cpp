#include "vps/ui/frmvpsupdate.h"

#include "core/appcontext.h"
#include "ui/prompts.h"
#include "vps/vpsnetsettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ludora {

frmVpsUpdate::frmVpsUpdate(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmVpsUpdate"));
    setWindowTitle(QStringLiteral("Update VPS Database"));
    lblStage = new QLabel(QStringLiteral("Checking for a new VPS database..."), this);
    lblStage->setObjectName(QStringLiteral("lblStage"));
    lblStage->setTextFormat(Qt::PlainText);
    lblStage->setMinimumWidth(360);
    prgDownload = new QProgressBar(this);
    prgDownload->setObjectName(QStringLiteral("prgDownload"));
    prgDownload->setRange(0, 0);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStage);
    layout->addWidget(prgDownload);
    layout->addLayout(buttons);

    m_request.target = vpsDatabaseTarget(ctx);
    m_request.validate = vpsDatabaseCheck();

    connect(cmdCancel, &QPushButton::clicked, this, &frmVpsUpdate::cmdCancel_Click);
    connect(&m_download, &VpsDownload::stageChanged, lblStage, &QLabel::setText);
    connect(&m_download, &VpsDownload::progress, this, [this](qint64 received, qint64 total) {
        const QLocale l;
        const QString got = l.formattedDataSize(received, 1, QLocale::DataSizeTraditionalFormat);
        if (total > 0) {
            prgDownload->setRange(0, 1000);
            prgDownload->setValue(int(received * 1000 / total));
            prgDownload->setFormat(
                QStringLiteral("%1 of %2").arg(got, l.formattedDataSize(total, 1, QLocale::DataSizeTraditionalFormat)));
        } else {
            prgDownload->setRange(0, 0);
            prgDownload->setFormat(got);
        }
    });
    connect(&m_download, &VpsDownload::finished, this, &frmVpsUpdate::onFinished);
}

void frmVpsUpdate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_started)
        QTimer::singleShot(0, this, &frmVpsUpdate::start);
}

void frmVpsUpdate::start()
{
    if (m_started)
        return;
    m_started = true;
    m_download.start(m_request);
}

void frmVpsUpdate::cmdCancel_Click()
{
    if (isBusy())
        m_download.cancel();
    else
        reject();
}

void frmVpsUpdate::onFinished(VpsDownload::Outcome outcome, const QString& message)
{
    if (m_ctx.prompts && outcome != VpsDownload::Outcome::Cancelled) {
        const PromptIcon icon =
            outcome == VpsDownload::Outcome::Failed ? PromptIcon::Critical : PromptIcon::Information;
        m_ctx.prompts->message(this, message, QStringLiteral("Update VPS Database"), icon, PromptButtons::Ok);
    }
    if (outcome == VpsDownload::Outcome::Updated || outcome == VpsDownload::Outcome::Unchanged)
        accept();
    else
        reject();
}

void frmVpsUpdate::done(int result)
{
    if (isBusy()) {
        m_download.cancel(); // finishes at once; onFinished closes the window
        return;
    }
    QDialog::done(result);
}

} // namespace ludora
