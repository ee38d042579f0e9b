#include "standalone/ui/frmchecktables.h"

#include "catalogue/readinessstatements.h"
#include "core/appcontext.h"
#include "standalone/tablecheck.h"
#include "standalone/ui/checkjob.h"
#include "standalone/ui/patchinstaller.h"
#include "ui/screenfit.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ludora {

namespace {

enum Column { ColId, ColTable, ColScript, ColPatch, ColRom, ColBackglass, ColReady, ColNext, ColumnCount };

QStandardItem* item(const QString& text)
{
    auto* i = new QStandardItem(text);
    i->setEditable(false);
    return i;
}

} // namespace

FrmCheckTables::FrmCheckTables(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmCheckTables"));
    setWindowTitle(QStringLiteral("Check Tables"));
    resizeWithinScreen(this, QSize(980, 560));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("What the standalone simulator (VPinballX_BGFX) needs for each table: the "
                                            "script patch, the ROM and the backglass."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    model = new QStandardItemModel(0, ColumnCount, this);
    model->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Table"), QStringLiteral("Script"),
                                      QStringLiteral("Patch"), QStringLiteral("ROM"), QStringLiteral("Backglass"),
                                      QStringLiteral("Ready"), QStringLiteral("What to do")});
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(model);
    m_sorted->setSortRole(Qt::UserRole);
    grdTables = new QTableView(this);
    grdTables->setObjectName(QStringLiteral("grdTables"));
    grdTables->setModel(m_sorted);
    grdTables->setSortingEnabled(true);
    grdTables->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTables->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdTables->verticalHeader()->hide();
    grdTables->verticalHeader()->setDefaultSectionSize(grdTables->fontMetrics().height() + 6);
    grdTables->sortByColumn(ColId, Qt::AscendingOrder);
    grdTables->horizontalHeader()->setStretchLastSection(true);
    grdTables->setWordWrap(false);
    layout->addWidget(grdTables, 1);
    prgCheck = new QProgressBar(this);
    prgCheck->setObjectName(QStringLiteral("prgCheck"));
    prgCheck->setVisible(false);
    layout->addWidget(prgCheck);
    auto* buttons = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    buttons->addWidget(lblStatus, 1);
    cmdCheck = new QPushButton(QStringLiteral("Check &All"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdInstall = new QPushButton(QStringLiteral("&Install Patch"), this);
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdCancel->setVisible(false);
    for (QPushButton* b : {cmdCheck, cmdCancel, cmdInstall, cmdClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    m_job = new CheckJob(ctx, this);
    connect(m_job, &CheckJob::progress, this, [this](int done, int total) {
        prgCheck->setMaximum(total);
        prgCheck->setValue(done);
    });
    connect(m_job, &CheckJob::finished, this, &FrmCheckTables::onFinished);
    connect(cmdCheck, &QPushButton::clicked, this, &FrmCheckTables::checkAll);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_job->cancel(); });
    connect(cmdInstall, &QPushButton::clicked, this, &FrmCheckTables::installChosen);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    fillFromCatalogue();
}

FrmCheckTables::~FrmCheckTables() = default;

void FrmCheckTables::checkAll()
{
    if (m_job->isRunning())
        return;
    prgCheck->setValue(0);
    prgCheck->setVisible(true);
    cmdCheck->setEnabled(false);
    cmdInstall->setEnabled(false);
    cmdCancel->setVisible(true);
    lblStatus->setText(QStringLiteral("Checking..."));
    m_job->start({});
}

void FrmCheckTables::onFinished()
{
    prgCheck->setVisible(false);
    cmdCancel->setVisible(false);
    cmdCheck->setEnabled(true);
    cmdInstall->setEnabled(true);
    fillFromCatalogue();
    const ReadinessRunResult& r = m_job->result();
    QString status = r.cancelled ? QStringLiteral("Cancelled after %1 tables. ").arg(r.tables.size()) : QString();
    if (!r.problem.isEmpty())
        status += r.problem + u' ';
    if (!r.listProblem.isEmpty())
        status += r.listProblem;
    if (!status.isEmpty())
        lblStatus->setText(status);
    Q_EMIT checked();
}

void FrmCheckTables::fillFromCatalogue()
{
    model->removeRows(0, model->rowCount());
    const auto rows = m_ctx.catalogue ? allReadiness(*m_ctx.catalogue) : std::nullopt;
    const auto tables = m_ctx.catalogue ? tablesToCheck(*m_ctx.catalogue, {}) : std::nullopt;
    if (!tables)
        return;
    int notReady = 0, checked = 0;
    for (const TableToCheck& t : *tables) {
        const auto it = rows ? rows->constFind(t.id) : QHash<qint64, ReadinessRow>::const_iterator();
        const bool known = rows && it != rows->constEnd();
        QList<QStandardItem*> cells;
        cells << item(QString::number(t.id))
              << item(t.displayName.isEmpty() ? QFileInfo(t.fileName).fileName() : t.displayName);
        cells[ColId]->setData(t.id, Qt::UserRole);
        cells[ColTable]->setData(cells[ColTable]->text().toLower(), Qt::UserRole);
        if (known) {
            ++checked;
            const TableReadiness r = readinessFromRow(*it);
            QString rom = romStateName(r.rom.state);
            if (r.rom.needed && !r.romNames.isEmpty())
                rom += QStringLiteral(" (") + r.romNames.join(QStringLiteral(", ")) + u')';
            cells << item(tableScriptStateName(r.scriptState)) << item(patchStateName(r.patch.state)) << item(rom)
                  << item(r.backglass.isEmpty() ? QStringLiteral("none") : QFileInfo(r.backglass).fileName())
                  << item(it->ready ? QStringLiteral("yes") : QStringLiteral("no")) << item(r.nextSteps().join(u' '));
            notReady += it->ready ? 0 : 1;
        } else {
            cells << item(QStringLiteral("not checked")) << item(QString()) << item(QString()) << item(QString())
                  << item(QString()) << item(QString());
        }
        for (int c = ColScript; c < ColumnCount; ++c)
            cells[c]->setData(cells[c]->text(), Qt::UserRole);
        cells[ColNext]->setToolTip(cells[ColNext]->text());
        cells[ColTable]->setToolTip(t.fileName);
        model->appendRow(cells);
    }
    grdTables->resizeColumnsToContents();
    grdTables->setColumnWidth(ColRom, std::min(grdTables->columnWidth(ColRom), 220));
    lblStatus->setText(QStringLiteral("%1 tables, %2 checked, %3 will not play as they stand.")
                           .arg(tables->size())
                           .arg(checked)
                           .arg(notReady));
}

QList<qint64> FrmCheckTables::chosenIds() const
{
    QList<qint64> ids;
    for (const QModelIndex& index : grdTables->selectionModel()->selectedRows(ColId))
        ids.append(m_sorted->data(index, Qt::UserRole).toLongLong());
    return ids;
}

void FrmCheckTables::installChosen()
{
    QList<qint64> ids = chosenIds();
    if (ids.isEmpty()) {
        // None chosen: every table that needs its patch.
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->item(row, ColPatch)->text() == QLatin1String("needs-patch"))
                ids.append(model->item(row, ColId)->data(Qt::UserRole).toLongLong());
    }
    QPointer<FrmCheckTables> self(this);
    installPatchesFor(m_ctx, this, ids, [self](const QString& summary) {
        if (!self)
            return;
        self->fillFromCatalogue();
        if (!summary.isEmpty())
            self->lblStatus->setText(summary.section(u'\n', -1));
    });
}

} // namespace ludora
