#include "maintenance/ui/frmsearch.h"

#include "maintenance/scanhooks.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "maintenance/findtables.h"
#include "maintenance/tablescan.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"
#include "ui/screenfit.h"
#include "vptinfo/bulkupdate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ludora {

frmsearch::frmsearch(AppContext& ctx, MainWindowApi* main, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_main(main)
{
    setObjectName(QStringLiteral("frmsearch"));
    setWindowTitle(QStringLiteral("Find New Visual Pinball Tables"));
    setModal(true);

    lbltime = new QLabel(this);
    lbltime->setObjectName(QStringLiteral("lbltime"));
    lbltime->setTextFormat(Qt::PlainText);
    lbltime->setWordWrap(true);
    lbltime->setMinimumHeight(lbltime->fontMetrics().height() * 2);
    lbltime->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Until the search starts, say what it does: a first-time user sees this window first.
    lbltime->setText(QStringLiteral("Press Search and choose the folder that holds your tables; "
                                    "every folder below it is searched too."));

    lstdirs = new QListWidget(this);
    lstdirs->setObjectName(QStringLiteral("lstdirs"));
    lstdirs->setSelectionMode(QAbstractItemView::NoSelection);
    lstdirs->setFocusPolicy(Qt::NoFocus);
    lstdirs->setUniformItemSizes(true);

    prgFolders = new QProgressBar(this);
    prgFolders->setObjectName(QStringLiteral("prgFolders"));
    prgFolders->setRange(0, 1);
    prgFolders->setValue(0);
    prgFolders->setFormat(QStringLiteral("%v of %m folders"));
    prgFolders->setTextVisible(false); // until there are folders to count

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    lblCRC = new QLabel(this);
    lblCRC->setObjectName(QStringLiteral("lblCRC"));
    lblCRC->setTextFormat(Qt::PlainText);
    lblCRC->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmdgo = new QPushButton(QStringLiteral("&Search"), this);
    cmdgo->setObjectName(QStringLiteral("cmdgo"));
    cmdgo->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setVisible(false);
    cmdExit = new QPushButton(QStringLiteral("&Done"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);

    auto* status = new QHBoxLayout;
    status->addWidget(Label2, 1);
    status->addWidget(lblCRC);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdgo);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbltime);
    layout->addWidget(lstdirs, 1);
    layout->addWidget(prgFolders);
    layout->addLayout(status);
    layout->addLayout(buttons);
    resizeWithinScreen(this, QSize(560, 380));

    connect(cmdgo, &QPushButton::clicked, this, &frmsearch::cmdgo_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmsearch::cmdCancel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmsearch::cmdExit_Click);

    // The queue list follows the scanner's queue at a steady pace: one batch of
    // removals and one of additions at a time, so that a flood of small folders
    // never keeps the list from being laid out and painted.
    m_queueTimer = new QTimer(this);
    m_queueTimer->setInterval(100);
    connect(m_queueTimer, &QTimer::timeout, this, &frmsearch::syncQueueList);
    makeScanner();
}

frmsearch::~frmsearch() = default;

void frmsearch::makeScanner()
{
    const QStringList extensions =
        m_ctx.settings ? tableExtensions(*m_ctx.settings) : QStringList{QStringLiteral(".vpt")};
    m_scan = std::make_unique<TableScanner>(*m_ctx.catalogue, m_ctx.now().date(), extensions);
    connect(m_scan.get(), &TableScanner::folderQueued, this, [this] { ++m_queuedSinceSync; });
    connect(m_scan.get(), &TableScanner::folderStarted, this,
            [this](const QString& folder) { lbltime->setText(QStringLiteral("Searching . . . ") + folder); });
    connect(m_scan.get(), &TableScanner::folderFinished, this, [this] { ++m_doneSinceSync; });
    connect(m_scan.get(), &TableScanner::tableAdded, this, [this](const QString& name, const QString& crc) {
        Label2->setText(QStringLiteral("Adding: ") + name);
        lblCRC->setText(crc);
    });
    connect(m_scan.get(), &TableScanner::finished, this,
            [this](TableScanner::Outcome outcome) { onScanFinished(int(outcome)); });
}

qint64 frmsearch::addedCount() const
{
    return m_scan->addedCount();
}

void frmsearch::cmdgo_Click()
{
    if (!m_idle || m_scanStarted > 0)
        return;
    m_idle = false;
    ++m_scanStarted;
    cmdgo->setVisible(false);
    // Almost every current table is a .vpx file: a first scan that left them
    // out would find nothing. The choice is asked once and kept in the setting.
    if (m_firstRun && m_ctx.settings && m_ctx.prompts && !m_ctx.settings->contains(SettingKeys::Extensions)) {
        const bool vpx = m_ctx.prompts->message(this,
                                                QStringLiteral("Most tables for the current Visual Pinball are .vpx "
                                                               "files. Scan .vpx files too?\r\r(You can change this "
                                                               "later: Options > Scan .vpx Files Too.)"),
                                                windowTitle(), PromptIcon::Question, PromptButtons::YesNo)
            == PromptAnswer::Yes;
        setVpxScanEnabled(*m_ctx.settings, vpx);
        makeScanner();
    }
    const QString folder = m_ctx.prompts
        ? scanFolderFromChooser(m_ctx.prompts->chooseFolder(this, QStringLiteral("Select a folder."), QDir::homePath()))
        : QString();
    cmdCancel->setVisible(true);
    cmdCancel->setEnabled(true);
    prgFolders->setTextVisible(!folder.isEmpty());
    m_folder = folder;
    m_queueTimer->start();
    m_scan->start(folder);
}

void frmsearch::syncQueueList()
{
    // The list shows the queue as it was at the last sync: the folders finished
    // since then leave its front, the ones queued since then join its end.
    const QStringList& queue = m_scan->queue();
    const int shown = lstdirs->count();
    const int done = int(std::min<qint64>(m_doneSinceSync, shown));
    const bool wholeList = m_doneSinceSync > shown || shown - done + m_queuedSinceSync != queue.size();
    m_doneSinceSync = 0;
    m_queuedSinceSync = 0;
    if (wholeList) {
        lstdirs->clear();
        lstdirs->addItems(queue);
    } else {
        if (done > 0)
            lstdirs->model()->removeRows(0, done);
        if (lstdirs->count() < queue.size())
            lstdirs->addItems(queue.mid(lstdirs->count()));
    }
    // Lay the rows out now: the view would wait for an idle moment, and a
    // scan that keeps the event loop busy never leaves one.
    lstdirs->doItemsLayout();
    updateProgress();
}

void frmsearch::cmdCancel_Click()
{
    if (m_idle)
        return;
    cmdCancel->setEnabled(false);
    m_scan->cancel();
}

void frmsearch::updateProgress()
{
    const qint64 done = m_scan->foldersSearched();
    const qint64 total = done + m_scan->queue().size();
    prgFolders->setRange(0, int(std::min<qint64>(std::max<qint64>(total, 1), INT_MAX)));
    prgFolders->setValue(int(std::min<qint64>(done, INT_MAX)));
}

void frmsearch::onScanFinished(int outcome)
{
    m_queueTimer->stop();
    syncQueueList();
    m_idle = true;
    cmdCancel->setVisible(false);
    if (TableScanner::Outcome(outcome) == TableScanner::Outcome::Failed) {
        // A failure ends the search silently: the rows so far stay, the folders
        // not searched stay listed.
        Q_EMIT scanEnded();
        return;
    }
    const bool cancelled = TableScanner::Outcome(outcome) == TableScanner::Outcome::Cancelled;
    Label2->setText(QStringLiteral("Reading VPT Info..."));
    repaint();
    readAddedTablesInfo();
    runAddedTablesHooks(m_ctx, m_scan->addedIds());
    Label2->setText(cancelled ? QStringLiteral("Search Cancelled") : QStringLiteral("Process Complete"));
    lblCRC->clear();
    QString summary =
        QStringLiteral("New Tables Found and added to your database: ") + QString::number(m_scan->addedCount());
    const qint64 vpx = m_scan->passedOverVpxCount();
    if (vpx > 0)
        summary += QStringLiteral("\n.vpx files passed over: %1 (Options > Scan .vpx Files Too)").arg(vpx);
    lbltime->setText(summary);
    // Nothing added: the tree stays as it was, and no "No matching records found"
    // comes up over the main window behind this one.
    if (m_main && m_scan->addedCount() > 0)
        m_main->cmdGO_Click();
    if (!cancelled && vpx > 0 && offerPassedOverVpx())
        return; // the second search ends the window's work
    Q_EMIT scanEnded();
}

bool frmsearch::offerPassedOverVpx()
{
    if (m_vpxOffered || !m_ctx.settings || !m_ctx.prompts || m_folder.isEmpty())
        return false;
    m_vpxOffered = true;
    const qint64 vpx = m_scan->passedOverVpxCount();
    const QString text = (vpx == 1 ? QStringLiteral("1 .vpx file was passed over")
                                   : QStringLiteral("%1 .vpx files were passed over").arg(vpx))
        + QStringLiteral(": the search takes .vpx files only with Options > Scan .vpx Files Too.\r\r"
                         "Scan .vpx files too from now on, and search this folder again?");
    if (m_ctx.prompts->message(this, text, windowTitle(), PromptIcon::Question, PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return false;
    setVpxScanEnabled(*m_ctx.settings, true);
    makeScanner();
    m_idle = false;
    cmdCancel->setVisible(true);
    cmdCancel->setEnabled(true);
    m_queueTimer->start();
    m_scan->start(m_folder);
    return true;
}

void frmsearch::readAddedTablesInfo()
{
    // Only the rows this scan added: the names, authors and versions the user
    // corrected on older rows stay as they are (the menu's Import Data from VPTs
    // still reads the whole catalogue).
    QElapsedTimer sincePaint;
    sincePaint.start();
    const auto progress = [&](int done, int total) {
        if (sincePaint.elapsed() < 40 && done != total)
            return;
        Label2->setText(QStringLiteral("Reading VPT Info... %1 of %2").arg(done).arg(total));
        // Paint, but take no clicks or keys while the pass holds its transaction.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sincePaint.restart();
    };
    DbError error;
    if (updateFromTableFiles(m_ctx, m_scan->addedIds(), m_scan->tableInfoReadAhead(), progress, &error) < 0
        && m_ctx.prompts) {
        m_ctx.prompts->message(this,
                               QStringLiteral("The new tables could not be updated from their table files; "
                                              "they were added without it.")
                                   + QLatin1Char('\r') + error.description,
                               windowTitle(), PromptIcon::Critical, PromptButtons::Ok);
    }
}

bool frmsearch::refuseWhileScanning()
{
    if (m_idle)
        return false;
    if (m_ctx.prompts)
        m_ctx.prompts->message(this, QStringLiteral("Still scanning. Please wait..."), windowTitle(),
                               PromptIcon::Information, PromptButtons::Ok);
    return true;
}

void frmsearch::cmdExit_Click()
{
    if (refuseWhileScanning())
        return;
    accept();
}

void frmsearch::reject()
{
    // Escape while searching is the Cancel button: the search stops after the
    // current file and the window stays up with what it found.
    if (!m_idle) {
        cmdCancel_Click();
        return;
    }
    QDialog::reject();
}

void frmsearch::closeEvent(QCloseEvent* event)
{
    if (refuseWhileScanning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace ludora
