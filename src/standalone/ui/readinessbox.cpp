#include "standalone/ui/readinessbox.h"

#include "catalogue/readinessstatements.h"
#include "core/appcontext.h"
#include "standalone/tablecheck.h"
#include "standalone/ui/checkjob.h"
#include "standalone/ui/patchinstaller.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ludora {

namespace {

QString patchText(const TableReadiness& r)
{
    switch (r.patch.state) {
    case PatchState::None: return QStringLiteral("not needed");
    case PatchState::NeedsPatch: return QStringLiteral("<b>needed</b>, not installed");
    case PatchState::Patched: return QStringLiteral("installed");
    case PatchState::OtherSidecar: return QStringLiteral("<b>other sidecar</b>");
    case PatchState::Unknown: return QStringLiteral("not known");
    }
    return {};
}

QString romText(const TableReadiness& r)
{
    const QString names = r.romNames.join(QStringLiteral(", ")).toHtmlEscaped();
    switch (r.rom.state) {
    case RomState::Found:
        return QStringLiteral("%1, found in %2")
            .arg(QFileInfo(r.rom.path).completeBaseName().toHtmlEscaped(), r.rom.folder.toHtmlEscaped());
    case RomState::Damaged: return QStringLiteral("<b>%1 is damaged</b>").arg(r.rom.path.toHtmlEscaped());
    case RomState::Missing:
        return QStringLiteral("<b>%1 missing</b>").arg(names.isEmpty() ? QStringLiteral("name not known") : names);
    case RomState::NotNeeded: return QStringLiteral("not needed");
    case RomState::Unknown: return QStringLiteral("not known");
    }
    return {};
}

} // namespace

QString readinessSummaryHtml(AppContext& ctx, qint64 id, bool* canInstall)
{
    if (canInstall)
        *canInstall = false;
    const std::optional<ReadinessRow> row = ctx.catalogue ? readinessOf(*ctx.catalogue, id) : std::nullopt;
    if (!row || row->tableId != id)
        return QStringLiteral("<b>Standalone:</b> not checked yet (Check Again, or Utilities &gt; Check Tables...).");
    const TableReadiness r = readinessFromRow(*row);
    if (canInstall)
        *canInstall = !r.patch.patchUrl.isEmpty() && r.patch.state != PatchState::Patched;
    // Two short lines (the page keeps its room for the notes): the verdict with
    // the patch and ROM, then the first thing to do; the tool tip has it all.
    QString html = QStringLiteral("<b>Standalone:</b> %1 &middot; patch: %2 &middot; ROM: %3")
                       .arg(row->ready ? QStringLiteral("ready to play")
                                       : QStringLiteral("<span style='color:#b00000'><b>will not play</b></span>"),
                            patchText(r), romText(r));
    const QStringList steps = r.nextSteps();
    if (!steps.isEmpty())
        html += QStringLiteral("<br><b>Next:</b> ") + steps.first().toHtmlEscaped();
    else
        html += QStringLiteral("<br>Backglass: %1")
                    .arg(r.backglass.isEmpty() ? QStringLiteral("none")
                                               : QFileInfo(r.backglass).fileName().toHtmlEscaped());
    return html;
}

QStringList readinessSteps(AppContext& ctx, qint64 id)
{
    const std::optional<ReadinessRow> row = ctx.catalogue ? readinessOf(*ctx.catalogue, id) : std::nullopt;
    if (!row || row->tableId != id)
        return {};
    const TableReadiness r = readinessFromRow(*row);
    QStringList lines{
        QStringLiteral("Script: %1%2")
            .arg(tableScriptStateName(r.scriptState),
                 r.sidecar.isEmpty() ? QString() : QStringLiteral(" (sidecar %1)").arg(r.sidecar)),
        QStringLiteral("Patch: %1").arg(patchStateName(r.patch.state))
            + (r.patch.note.isEmpty() ? QString() : QStringLiteral(" - ") + r.patch.note),
        QStringLiteral("ROM: %1%2")
            .arg(romStateName(r.rom.state), r.rom.path.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(r.rom.path)),
        QStringLiteral("Backglass: %1").arg(r.backglass.isEmpty() ? QStringLiteral("none") : r.backglass)};
    for (const QString& step : r.nextSteps())
        lines << QStringLiteral("Next: ") + step;
    return lines;
}

ReadinessBox::ReadinessBox(AppContext& ctx, QWidget* parent) : QFrame(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ReadinessBox"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 1, 3, 1);
    lblReadiness = new QLabel(this);
    lblReadiness->setObjectName(QStringLiteral("lblReadiness"));
    lblReadiness->setTextFormat(Qt::RichText);
    // Long lines wrap inside the box (which scrolls with the VPS box) rather
    // than widening the page.
    lblReadiness->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblReadiness->setWordWrap(true);
    layout->addWidget(lblReadiness, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(1);
    cmdCheckAgain = new QToolButton(this);
    cmdCheckAgain->setText(QStringLiteral("Chec&k Again"));
    cmdCheckAgain->setObjectName(QStringLiteral("cmdCheckAgain"));
    cmdInstallPatch = new QToolButton(this);
    cmdInstallPatch->setText(QStringLiteral("Install Pa&tch"));
    cmdInstallPatch->setObjectName(QStringLiteral("cmdInstallPatch"));
    buttons->addWidget(cmdCheckAgain);
    buttons->addWidget(cmdInstallPatch);
    layout->addLayout(buttons);
    m_job = new CheckJob(ctx, this);
    for (QToolButton* b : {cmdCheckAgain, cmdInstallPatch})
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(cmdCheckAgain, &QToolButton::clicked, this, &ReadinessBox::checkAgain);
    connect(cmdInstallPatch, &QToolButton::clicked, this, &ReadinessBox::installPatch);
    connect(m_job, &CheckJob::finished, this, [this] {
        cmdCheckAgain->setEnabled(true);
        fill();
    });
    clearTable();
}

ReadinessBox::~ReadinessBox() = default;

void ReadinessBox::showTable(qint64 id)
{
    m_id = id;
    fill();
}

void ReadinessBox::clearTable()
{
    m_id = 0;
    setVisible(false);
    lblReadiness->clear();
    cmdCheckAgain->setEnabled(false);
    cmdInstallPatch->setEnabled(false);
}

void ReadinessBox::fill()
{
    if (m_id <= 0)
        return clearTable();
    bool canInstall = false;
    // A table never checked shows nothing here: the page keeps its room for the
    // notes, and Utilities > Check Tables... checks them all.
    const std::optional<ReadinessRow> row = m_ctx.catalogue ? readinessOf(*m_ctx.catalogue, m_id) : std::nullopt;
    setVisible(row && row->tableId == m_id);
    lblReadiness->setText(readinessSummaryHtml(m_ctx, m_id, &canInstall));
    lblReadiness->setToolTip(readinessSteps(m_ctx, m_id).join(u'\n'));
    cmdCheckAgain->setEnabled(!m_job->isRunning());
    cmdInstallPatch->setEnabled(canInstall);
    Q_EMIT shown();
}

void ReadinessBox::checkAgain()
{
    if (m_id <= 0 || m_job->isRunning())
        return;
    cmdCheckAgain->setEnabled(false);
    m_job->start({m_id});
}

void ReadinessBox::installPatch()
{
    if (m_id <= 0)
        return;
    const qint64 id = m_id;
    QPointer<ReadinessBox> self(this);
    installPatchesFor(m_ctx, this, {id}, [self, id](const QString&) {
        if (self && self->m_id == id)
            self->fill();
    });
}

} // namespace ludora
