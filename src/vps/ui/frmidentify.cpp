#include "vps/ui/frmidentify.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "core/appcontext.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"
#include "ui/screenfit.h"
#include "vps/ui/candidatedelegate.h"
#include "vps/ui/identifymodel.h"
#include "vps/vpsapply.h"
#include "vps/vpsnetsettings.h"
#include "vps/vpspictures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace ludora {

frmIdentify::frmIdentify(AppContext& ctx, MainWindowApi* main, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_main(main)
{
    setObjectName(QStringLiteral("frmIdentify"));
    setWindowTitle(QStringLiteral("Identify Tables"));
    setSizeGripEnabled(true);

    m_model = new IdentifyModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortRole(IdentifyModel::SortRole);
    m_proxy->setFilterRole(IdentifyModel::ShowRole);
    m_proxy->setFilterKeyColumn(IdentifyModel::VerdictColumn);

    auto* showLabel = new QLabel(QStringLiteral("S&how:"), this);
    cboVerdict = new QComboBox(this);
    cboVerdict->setObjectName(QStringLiteral("cboVerdict"));
    cboVerdict->addItem(QStringLiteral("All"), QString());
    for (const char* v : {"sure", "likely", "ambiguous", "none"})
        cboVerdict->addItem(QLatin1String(v), QLatin1String(v));
    // The rows not yet accepted or rejected, whatever their verdict.
    cboVerdict->addItem(QStringLiteral("undecided"), QStringLiteral("undecided"));
    showLabel->setBuddy(cboVerdict);
    chkOverwrite = new QCheckBox(QStringLiteral("&Overwrite fields that are not empty"), this);
    chkOverwrite->setObjectName(QStringLiteral("chkOverwrite"));
    chkOverwrite->setToolTip(
        QStringLiteral("Company, Year, Author and Version are normally filled only where they are empty."));

    tblMatches = new QTableView(this);
    tblMatches->setObjectName(QStringLiteral("tblMatches"));
    tblMatches->setModel(m_proxy);
    tblMatches->setItemDelegateForColumn(IdentifyModel::GameColumn, new CandidateDelegate(tblMatches));
    tblMatches->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblMatches->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblMatches->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::SelectedClicked);
    tblMatches->setSortingEnabled(true);
    tblMatches->sortByColumn(IdentifyModel::VerdictColumn, Qt::AscendingOrder);
    tblMatches->setAlternatingRowColors(true);
    tblMatches->setWordWrap(false);
    tblMatches->verticalHeader()->hide();
    tblMatches->verticalHeader()->setDefaultSectionSize(tblMatches->fontMetrics().height() + 8);
    QHeaderView* header = tblMatches->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(IdentifyModel::GameColumn, QHeaderView::Stretch);
    // Widths from the font: the widest text each short column shows, and the
    // header's own caption with its sort arrow.
    const QFontMetrics fm = tblMatches->fontMetrics();
    const int pad = 4 * tblMatches->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 16;
    const auto widest = [&](int column, std::initializer_list<const char*> texts) {
        int w = fm.horizontalAdvance(m_model->headerData(column, Qt::Horizontal).toString()) + 16;
        QFont bold = tblMatches->font();
        bold.setBold(true);
        const QFontMetrics bm(bold);
        for (const char* t : texts)
            w = std::max(w, bm.horizontalAdvance(QLatin1String(t)));
        return w + pad;
    };
    header->resizeSection(IdentifyModel::TableColumn, fm.averageCharWidth() * 26);
    header->resizeSection(IdentifyModel::FileColumn, fm.averageCharWidth() * 22);
    header->resizeSection(IdentifyModel::ReleaseColumn, fm.averageCharWidth() * 22);
    header->resizeSection(IdentifyModel::VerdictColumn, widest(IdentifyModel::VerdictColumn, {"ambiguous", "likely"}));
    header->resizeSection(IdentifyModel::ScoreColumn, widest(IdentifyModel::ScoreColumn, {"0.00"}));
    header->resizeSection(IdentifyModel::DecisionColumn,
                          widest(IdentifyModel::DecisionColumn, {"accepted", "rejected", "applied"}));
    tblMatches->setToolTip(QStringLiteral("F2 or a double click opens the candidates of a row; "
                                          "Space accepts the selected rows, Delete rejects them."));

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    prgIdentify = new QProgressBar(this);
    prgIdentify->setObjectName(QStringLiteral("prgIdentify"));
    prgIdentify->setTextVisible(false);
    prgIdentify->setMaximumWidth(220);
    cmdCancelIdentify = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancelIdentify->setObjectName(QStringLiteral("cmdCancelIdentify"));

    cmdAccept = new QPushButton(QStringLiteral("&Accept"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdReject = new QPushButton(QStringLiteral("&Reject"), this);
    cmdReject->setObjectName(QStringLiteral("cmdReject"));
    cmdAcceptSure = new QPushButton(QStringLiteral("Accept All &Sure"), this);
    cmdAcceptSure->setObjectName(QStringLiteral("cmdAcceptSure"));
    cmdApply = new QPushButton(QStringLiteral("A&pply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdPictures = new QPushButton(QStringLiteral("&Fetch Pictures"), this);
    cmdPictures->setObjectName(QStringLiteral("cmdPictures"));
    cmdPictures->setToolTip(
        QStringLiteral("Fetches the VPS picture of every identified table that has no Image File."));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Return in the table must not press a button.
    for (QPushButton* b : {cmdCancelIdentify, cmdAccept, cmdReject, cmdAcceptSure, cmdApply, cmdPictures, cmdClose})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(showLabel);
    top->addWidget(cboVerdict);
    top->addStretch(1);
    top->addWidget(chkOverwrite);
    auto* progress = new QHBoxLayout;
    progress->addWidget(lblStatus, 1);
    progress->addWidget(prgIdentify);
    progress->addWidget(cmdCancelIdentify);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAccept);
    buttons->addWidget(cmdReject);
    buttons->addWidget(cmdAcceptSure);
    buttons->addStretch(1);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdPictures);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tblMatches, 1);
    layout->addLayout(progress);
    layout->addLayout(buttons);

    auto* acceptKey = new QShortcut(QKeySequence(Qt::Key_Space), tblMatches);
    acceptKey->setContext(Qt::WidgetShortcut);
    auto* rejectKey = new QShortcut(QKeySequence(QKeySequence::Delete), tblMatches);
    rejectKey->setContext(Qt::WidgetShortcut);
    // F2 opens the row's candidates whichever column the cursor is in.
    auto* candidatesKey = new QShortcut(QKeySequence(Qt::Key_F2), tblMatches);
    candidatesKey->setContext(Qt::WidgetShortcut);
    connect(candidatesKey, &QShortcut::activated, this, [this] {
        const QModelIndex current = tblMatches->currentIndex();
        if (!current.isValid())
            return;
        const QModelIndex game = current.siblingAtColumn(IdentifyModel::GameColumn);
        tblMatches->setCurrentIndex(game);
        tblMatches->edit(game);
    });
    connect(acceptKey, &QShortcut::activated, this, &frmIdentify::cmdAccept_Click);
    connect(rejectKey, &QShortcut::activated, this, &frmIdentify::cmdReject_Click);

    connect(cboVerdict, &QComboBox::currentIndexChanged, this,
            [this] { setVerdictFilter(cboVerdict->currentData().toString()); });
    connect(cmdCancelIdentify, &QPushButton::clicked, this, &frmIdentify::cancelIdentify);
    connect(cmdAccept, &QPushButton::clicked, this, &frmIdentify::cmdAccept_Click);
    connect(cmdReject, &QPushButton::clicked, this, &frmIdentify::cmdReject_Click);
    connect(cmdAcceptSure, &QPushButton::clicked, this, &frmIdentify::cmdAcceptSure_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmIdentify::cmdApply_Click);
    connect(cmdPictures, &QPushButton::clicked, this, &frmIdentify::cmdPictures_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        updateButtons();
        updateSummary();
    });
    connect(tblMatches->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmIdentify::updateButtons);
    connect(&m_watcher, &QFutureWatcher<IdentifyResult>::progressValueChanged, prgIdentify, &QProgressBar::setValue);
    connect(&m_watcher, &QFutureWatcher<IdentifyResult>::progressRangeChanged, prgIdentify, &QProgressBar::setRange);
    connect(&m_watcher, &QFutureWatcher<IdentifyResult>::progressTextChanged, lblStatus, &QLabel::setText);
    connect(&m_watcher, &QFutureWatcher<IdentifyResult>::finished, this, &frmIdentify::onIdentifyFinished);

    prgIdentify->hide();
    cmdCancelIdentify->hide();
    updateButtons();
    resizeWithinScreen(this, QSize(980, 560));
}

frmIdentify::~frmIdentify()
{
    if (m_watcher.isRunning()) {
        m_watcher.cancel();
        m_watcher.waitForFinished();
    }
}

bool frmIdentify::isBusy() const
{
    return m_watcher.isRunning() || (m_pictures && m_pictures->isRunning());
}

void frmIdentify::showProgress(bool on)
{
    prgIdentify->setVisible(on);
    cmdCancelIdentify->setVisible(on);
    if (on)
        cmdCancelIdentify->setFocus();
}

void frmIdentify::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_started)
        QTimer::singleShot(0, this, &frmIdentify::startIdentify);
}

void frmIdentify::startIdentify()
{
    if (isBusy() || !m_ctx.catalogue)
        return;
    m_started = true;
    m_cancelled = false;
    m_lastResult.clear();
    m_model->clear();
    m_vps.reset();
    lblStatus->setText(QStringLiteral("Reading the VPS database..."));
    prgIdentify->setRange(0, 0);
    showProgress(true);
    m_watcher.setFuture(QtConcurrent::run(&runIdentifyJob, m_ctx.catalogue->path(), vpsDatabaseTarget(m_ctx)));
    updateButtons();
}

void frmIdentify::cancelIdentify()
{
    if (m_pictures && m_pictures->isRunning()) {
        m_pictures->cancel();
        return;
    }
    if (!m_watcher.isRunning())
        return;
    m_cancelled = true;
    lblStatus->setText(QStringLiteral("Cancelling..."));
    m_watcher.cancel();
}

void frmIdentify::onIdentifyFinished()
{
    showProgress(false);
    const QFuture<IdentifyResult> future = m_watcher.future();
    if (m_cancelled || future.isCanceled() || future.resultCount() == 0) {
        lblStatus->setText(QStringLiteral("Identification was cancelled; nothing was changed."));
    } else {
        IdentifyResult result = future.result();
        if (!result.error.isEmpty()) {
            lblStatus->setText(QString(result.error).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        } else {
            m_vps = result.vps;
            m_model->setMatches(result.vps, result.evidence, result.matches);
            tblMatches->sortByColumn(tblMatches->horizontalHeader()->sortIndicatorSection(),
                                     tblMatches->horizontalHeader()->sortIndicatorOrder());
            if (m_proxy->rowCount() > 0) {
                tblMatches->setCurrentIndex(m_proxy->index(0, IdentifyModel::GameColumn));
                tblMatches->setFocus();
            }
            updateSummary();
        }
    }
    updateButtons();
    Q_EMIT identifyFinished();
}

void frmIdentify::updateSummary()
{
    if (isBusy() || !m_vps)
        return;
    int counts[4] = {0, 0, 0, 0};
    for (int i = 0; i < m_model->rowCount(); ++i)
        ++counts[int(m_model->row(i).match.verdict)];
    QString text = QStringLiteral("%1 tables: %2 sure, %3 likely, %4 ambiguous, %5 none. %6 accepted.")
                       .arg(m_model->rowCount())
                       .arg(counts[int(VpsVerdict::Sure)])
                       .arg(counts[int(VpsVerdict::Likely)])
                       .arg(counts[int(VpsVerdict::Ambiguous)])
                       .arg(counts[int(VpsVerdict::None)])
                       .arg(m_model->count(IdentifyModel::Decision::Accepted));
    if (!m_lastResult.isEmpty())
        text = m_lastResult + QLatin1Char(' ') + text;
    lblStatus->setText(text);
}

void frmIdentify::updateButtons()
{
    const bool ready = !isBusy() && m_vps;
    const bool anySelected = ready && !selectedRows().isEmpty();
    cmdAccept->setEnabled(anySelected);
    cmdReject->setEnabled(anySelected);
    cmdAcceptSure->setEnabled(ready && m_model->rowCount() > 0);
    cmdApply->setEnabled(ready && m_model->count(IdentifyModel::Decision::Accepted) > 0);
    cmdPictures->setEnabled(ready);
    cboVerdict->setEnabled(!isBusy());
    chkOverwrite->setEnabled(!isBusy());
}

QList<int> frmIdentify::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList picked = tblMatches->selectionModel()->selectedRows();
    for (const QModelIndex& i : picked)
        rows.append(m_proxy->mapToSource(i).row());
    return rows;
}

void frmIdentify::cmdAccept_Click()
{
    for (int row : selectedRows())
        m_model->setDecision(row, IdentifyModel::Decision::Accepted);
}

void frmIdentify::cmdReject_Click()
{
    for (int row : selectedRows())
        m_model->setDecision(row, IdentifyModel::Decision::Rejected);
}

void frmIdentify::cmdAcceptSure_Click()
{
    if (!isBusy())
        m_model->acceptAllSure();
}

void frmIdentify::chooseCandidate(qint64 rowId, int candidate)
{
    m_model->choose(m_model->rowOfId(rowId), candidate);
}

void frmIdentify::selectRows(const QList<qint64>& rowIds)
{
    QItemSelection selection;
    for (qint64 id : rowIds) {
        const QModelIndex shown = m_proxy->mapFromSource(m_model->index(m_model->rowOfId(id), 0));
        if (shown.isValid())
            selection.select(shown, shown.siblingAtColumn(IdentifyModel::ColumnCount - 1));
    }
    tblMatches->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void frmIdentify::setVerdictFilter(const QString& verdict)
{
    const int at = cboVerdict->findData(verdict);
    if (at >= 0 && at != cboVerdict->currentIndex()) {
        cboVerdict->setCurrentIndex(at); // comes back here through the signal
        return;
    }
    // ShowRole holds the verdict and, for an open row, "undecided".
    m_proxy->setFilterRegularExpression(verdict.isEmpty() ? QString()
                                                          : QStringLiteral("(^| )")
                                                + QRegularExpression::escape(verdict) + QStringLiteral("( |$)"));
    updateButtons();
}

void frmIdentify::cmdApply_Click()
{
    if (isBusy() || !m_vps || !m_ctx.catalogue)
        return;
    const QList<VpsChoice> choices = m_model->acceptedChoices();
    if (choices.isEmpty())
        return;
    DbError error;
    const int changed = applyVpsChoices(*m_ctx.catalogue, *m_vps, choices, chkOverwrite->isChecked(), &error);
    if (changed < 0) {
        if (m_ctx.prompts)
            m_ctx.prompts->message(this,
                                   QStringLiteral("The matches could not be written; nothing was changed.\n%1: %2")
                                       .arg(error.number)
                                       .arg(error.description),
                                   applicationTitle(), PromptIcon::Critical, PromptButtons::Ok);
        return;
    }
    m_model->markAcceptedApplied();
    m_lastResult =
        changed == 1 ? QStringLiteral("1 table was changed.") : QStringLiteral("%1 tables were changed.").arg(changed);
    updateSummary();
    updateButtons();
    if (m_main)
        m_main->cmdGO_Click();
}

void frmIdentify::cmdPictures_Click()
{
    if (isBusy() || !m_vps || !m_ctx.catalogue)
        return;
    DbError error;
    const QList<VpsPictureJob> jobs = vpsPictureJobs(*m_ctx.catalogue, vpsReleasePicture(*m_vps), &error);
    if (!error.description.isEmpty()) {
        lblStatus->setText(QStringLiteral("%1: %2").arg(error.number).arg(error.description));
        return;
    }
    if (jobs.isEmpty()) {
        lblStatus->setText(QStringLiteral("Every identified table has a picture, or its release offers none."));
        return;
    }
    m_pictures = std::make_unique<VpsPictures>(*m_ctx.catalogue);
    connect(m_pictures.get(), &VpsPictures::tableStarted, this, [this](int index, int total, const QString& fileName) {
        prgIdentify->setRange(0, total);
        prgIdentify->setValue(index);
        lblStatus->setText(QStringLiteral("Fetching picture %1 of %2: %3").arg(index + 1).arg(total).arg(fileName));
    });
    connect(m_pictures.get(), &VpsPictures::finished, this, &frmIdentify::onPicturesFinished, Qt::QueuedConnection);
    showProgress(true);
    m_pictures->start(jobs, vpsPicturesFolder(m_ctx));
    updateButtons();
}

void frmIdentify::onPicturesFinished()
{
    showProgress(false);
    const VpsPictures::Result result = m_pictures->result();
    QString text = result.changed == 1 ? QStringLiteral("1 picture was fetched.")
                                       : QStringLiteral("%1 pictures were fetched.").arg(result.changed);
    if (!result.skipped.isEmpty())
        text += QStringLiteral(" %1 skipped.").arg(result.skipped.size());
    if (result.cancelled)
        text += QStringLiteral(" Cancelled.");
    lblStatus->setText(text);
    lblStatus->setToolTip(result.skipped.join(QLatin1Char('\n')));
    updateButtons();
    if (result.changed > 0 && m_main)
        m_main->cmdGO_Click();
    Q_EMIT picturesFinished();
}

void frmIdentify::done(int result)
{
    if (m_pictures && m_pictures->isRunning())
        m_pictures->cancel(); // stops at once; the pictures fetched so far stay
    if (m_watcher.isRunning()) {
        m_cancelled = true;
        m_watcher.cancel();
        m_watcher.waitForFinished();
    }
    QDialog::done(result);
}

void frmIdentify::closeEvent(QCloseEvent* event)
{
    done(QDialog::Rejected);
    event->accept();
}

} // namespace ludora
