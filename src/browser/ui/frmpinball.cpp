#include "browser/ui/frmpinball.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "browser/filterkinds.h"
#include "browser/ui/cataloguetreemodel.h"
#include "browser/ui/detailspanel.h"
#include "browser/ui/treebuildstack.h"
#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/statements.h"
#include "dialogs/ui/frmabout.h"
#include "import/ui/frmimport.h"
#include "launch/ui/playbutton.h"
#include "history/ui/frmstatistics.h"
#include "launch/ui/tablelauncher.h"
#include "dialogs/ui/helpmenu.h"
#include "maintenance/findtables.h"
#include "maintenance/ui/crcmenu.h"
#include "maintenance/ui/frmsearch.h"
#include "maintenance/ui/frmsettings.h"
#include "maintenance/ui/maintenancemenu.h"
#include "pictures/ui/pictureclipboard.h"
#include "vptinfo/ui/frmreadvpt.h"
#include "vptinfo/ui/loadscreenshot.h"
#include "vptinfo/ui/runbulkupdate.h"
#include "vps/ui/frmidentify.h"
#include "vps/ui/frmvpsupdate.h"
#include "standalone/ui/standalonemenu.h"
#include "ui/elidinglabel.h"
#include "ui/prompts.h"
#include "ui/smallicons.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace ludora {

frmPinball::frmPinball(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmPinball"));
    setWindowTitle(mainWindowTitle());
    m_runModal = [](QDialog& d) { return d.exec(); };
    buildControls();
    buildMenus();
}

frmPinball::~frmPinball()
{
    unload();
}

int frmPinball::runModal(QDialog& dialog)
{
    if (!isVisible()) {
        // During the load step, before this window has appeared: centre it on the screen.
        if (const QScreen* s = screen()) {
            const QSize size = dialog.testAttribute(Qt::WA_Resized) ? dialog.size() : dialog.sizeHint();
            dialog.move(s->availableGeometry().center() - QRect(QPoint(), size).center());
        }
    }
    return m_runModal(dialog);
}

QString frmPinball::caption() const
{
    return windowTitle();
}

void frmPinball::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);

    // The status bar's four panels: the count, the play count and the last play
    // take what their text needs; the table name takes the rest and is cut in
    // the middle when it does not fit (its tool-tip holds all of it).
    statusBar()->setObjectName(QStringLiteral("sbrDB"));
    statusBar()->setSizeGripEnabled(true);
    for (int i = 0; i < 4; ++i) {
        QLabel* panel = nullptr;
        if (i == 1) {
            m_tableNamePanel = new ElidingLabel(statusBar());
            m_tableNamePanel->setKeptPrefix(QStringLiteral("Current Table: "));
            panel = m_tableNamePanel;
        } else {
            panel = new QLabel(statusBar());
            panel->setTextFormat(Qt::PlainText);
        }
        sbrDB[size_t(i)] = panel;
        panel->setObjectName(QStringLiteral("sbrDB%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(panel, i == 1 ? 1 : 0);
    }
    // The count, the plays and the last play are as wide as their texts, and
    // the table name gets all the rest (setStatusPanel keeps them so).

    // The filter and order bar.
    cboFilter = new QComboBox(central);
    cboFilter->setObjectName(QStringLiteral("cboFilter"));
    cboFilter->setEditable(false);
    cboFilter->setMinimumContentsLength(10);
    cboFilter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboFilter->setToolTip(QStringLiteral("Filter"));

    fraFilter = new QFrame(central);
    fraFilter->setObjectName(QStringLiteral("fraFilter"));
    cmdOperator = new QPushButton(QStringLiteral("="), fraFilter);
    cmdOperator->setObjectName(QStringLiteral("cmdOperator"));
    cmdOperator->setToolTip(QStringLiteral("Click to Change Operator"));
    cmdOperator->setFixedWidth(cmdOperator->fontMetrics().horizontalAdvance(QStringLiteral("<>")) + 22);
    cmdOperator->setFocusPolicy(Qt::StrongFocus);
    cboFilterDet = new QComboBox(fraFilter);
    cboFilterDet->setObjectName(QStringLiteral("cboFilterDet"));
    cboFilterDet->setEditable(true);
    cboFilterDet->setInsertPolicy(QComboBox::NoInsert);
    cboFilterDet->setMinimumContentsLength(6);
    cboFilterDet->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fraFilter->hide(); // shown once a kind that takes a value is chosen
    cmdOperator->hide();
    auto* filterLayout = new QHBoxLayout(fraFilter);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(4);
    filterLayout->addWidget(cboFilterDet, 1);

    ssOrder = new QFrame(central);
    ssOrder->setObjectName(QStringLiteral("ssOrder"));
    Label3 = new QLabel(QStringLiteral("Order:"), ssOrder);
    Label3->setObjectName(QStringLiteral("Label3"));
    cboOrder = new QComboBox(ssOrder);
    cboOrder->setObjectName(QStringLiteral("cboOrder"));
    cboOrder->setEditable(true);
    cboOrder->setInsertPolicy(QComboBox::NoInsert);
    cboOrder->addItems(orderFields());
    cboOrder->setCurrentText(QStringLiteral("Table Name"));
    cboOrder->setMinimumContentsLength(8);
    cboOrder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Label3->setBuddy(cboOrder);
    lblDirection = new QPushButton(QStringLiteral("Asc"), ssOrder);
    lblDirection->setObjectName(QStringLiteral("lblDirection"));
    lblDirection->setToolTip(QStringLiteral("Changes Sort Direction"));
    lblDirection->setFixedWidth(lblDirection->fontMetrics().horizontalAdvance(QStringLiteral("Desc")) + 22);
    auto* orderLayout = new QHBoxLayout(ssOrder);
    orderLayout->setContentsMargins(0, 0, 0, 0);
    orderLayout->setSpacing(4);
    orderLayout->addWidget(Label3);
    orderLayout->addWidget(cboOrder, 1);
    orderLayout->addWidget(lblDirection);

    cmdGo = new QPushButton(QStringLiteral("Refresh Tree"), central);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    cmdGo->setToolTip(QStringLiteral("Click to Apply Selection(s)"));
    cmdGo->setDefault(false);
    cmdGo->setAutoDefault(false);

    sizeToolbarForWidestLook();

    // The boxes grow with the window up to a width that suits their texts; a
    // maximized window gives the rest to the space before Refresh Tree.
    const int charWidth = fontMetrics().averageCharWidth();
    cboFilter->setMaximumWidth(charWidth * 28);
    fraFilter->setMaximumWidth(charWidth * 40);
    ssOrder->setMaximumWidth(charWidth * 34);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(cboFilter);
    bar->addWidget(cmdOperator);
    bar->addWidget(fraFilter, 1);
    bar->addSpacing(8);
    bar->addWidget(ssOrder, 1);
    bar->addStretch(0);
    bar->addWidget(cmdGo);

    // The tree with its progress bar, the notes preview and the Play button.
    tvwDB = new QTreeView(central);
    tvwDB->setObjectName(QStringLiteral("tvwDB"));
    m_tree = new CatalogueTreeModel(this);
    tvwDB->setModel(m_tree);
    tvwDB->setHeaderHidden(true);
    tvwDB->setUniformRowHeights(true);
    tvwDB->setEditTriggers(QAbstractItemView::NoEditTriggers); // every label edit is refused
    tvwDB->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwDB->setExpandsOnDoubleClick(false);
    tvwDB->setIconSize(QSize(16, 16));
    tvwDB->header()->setStretchLastSection(true);
    tvwDB->setTextElideMode(Qt::ElideRight);
    tvwDB->installEventFilter(this);
    tvwDB->viewport()->installEventFilter(this);

    // While the tree is built its area shows the build's progress instead.
    prgLoad = new QProgressBar;
    prgLoad->setObjectName(QStringLiteral("prgLoad"));
    m_treeStack = new TreeBuildStack(tvwDB, prgLoad, central);

    Label1 = new QLabel(QStringLiteral("Notes:"), central);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_details = new DetailsPanel(m_ctx, *this, central);
    m_details->setObjectName(QStringLiteral("detailsPanel"));
    m_details->setScreenshotLoader(&LoadScreenshotLater); // read off the window's thread
    lblComments = m_details->commentsLabel();
    lblComments->setParent(central);
    lblComments->setWordWrap(true);
    lblComments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblComments->setMinimumHeight(lblComments->fontMetrics().lineSpacing() * 3 + 6);
    lblComments->setTextFormat(Qt::PlainText);
    lblComments->setFrameShape(QFrame::StyledPanel);
    lblComments->setFrameShadow(QFrame::Sunken);
    lblComments->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* notes = new QHBoxLayout;
    notes->setSpacing(4);
    notes->addWidget(Label1);
    notes->addWidget(lblComments, 1);

    cmdPlay = new PlayButton(m_ctx, central);
    cmdPlay->setMinimumHeight(30);
    m_launcher = new TableLauncher(m_ctx, *this, this);

    auto* left = new QWidget(central);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);
    leftLayout->addWidget(m_treeStack, 1);
    leftLayout->addLayout(notes);
    leftLayout->addWidget(cmdPlay);

    // The alert's place above the tabs is kept while it is hidden, so showing it
    // on the first keystroke moves nothing.
    pnlAlert = m_details->alertPanel();
    pnlAlert->setParent(central);
    QSizePolicy alertPolicy = pnlAlert->sizePolicy();
    alertPolicy.setRetainSizeWhenHidden(true);
    pnlAlert->setSizePolicy(alertPolicy);
    pnlAlert->hide();

    auto* right = new QWidget(central);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(4);
    rightLayout->addWidget(pnlAlert);
    rightLayout->addWidget(m_details, 1);

    auto* split = new QSplitter(Qt::Horizontal, central);
    split->setObjectName(QStringLiteral("splitter"));
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);
    left->setMinimumWidth(200);
    split->setSizes({260, 380});

    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(6, 6, 6, 2);
    outer->setSpacing(6);
    outer->addLayout(bar);
    outer->addWidget(split, 1);

    connect(cboFilter, &QComboBox::activated, this, [this] { cboFilter_Click(); });
    connect(cboFilterDet, &QComboBox::activated, this, [this] { MarkSelectionChanged(true); });
    connect(cboOrder, &QComboBox::activated, this, [this] { MarkSelectionChanged(true); });
    connect(cmdOperator, &QPushButton::clicked, this, &frmPinball::cmdOperator_Click);
    connect(lblDirection, &QPushButton::clicked, this, &frmPinball::lblDirection_Click);
    connect(cmdGo, &QPushButton::clicked, this, [this] { cmdGO_Click(); });
    // Enter in the value or order box applies the selection, as Refresh Tree does.
    for (QComboBox* box : {cboFilterDet, cboOrder})
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] {
            if (cmdGo->isEnabled())
                cmdGO_Click();
        });
    connect(tvwDB, &QTreeView::expanded, this, [this](const QModelIndex& node) {
        if (m_tree->kindOf(node) == CatalogueTreeModel::Kind::Root)
            m_tree->setImageKey(node, QStringLiteral("open"));
    });
    connect(tvwDB, &QTreeView::collapsed, this, [this](const QModelIndex& node) {
        if (m_tree->kindOf(node) == CatalogueTreeModel::Kind::Root)
            m_tree->setImageKey(node, QStringLiteral("closed"));
    });
    connect(tvwDB->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_building)
            tvwDB_NodeClick();
    });
    connect(tvwDB, &QTreeView::doubleClicked, this, [this] { tvwDB_DblClick(); });
    connect(cmdPlay, &QPushButton::clicked, this, [this] { tvwDB_DblClick(); });

    // Tab goes as the eye reads: the filter bar, the tree, Play under it, then
    // the details on the right.
    setTabOrder(tvwDB, cmdPlay);
    setTabOrder(cmdPlay, m_details->DetTab);

    // The first-run size, 9570 x 6885 twips.
    resize(twipsToPixelsX(9570, this), twipsToPixelsY(6885, this));
}

QAction* frmPinball::addMenuAction(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

void frmPinball::addSeparator(QMenu* menu, const QString& name)
{
    menu->addSeparator()->setObjectName(name);
}

void frmPinball::buildMenus()
{
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuTblScan = addMenuAction(mnuFile, QStringLiteral("mnuTblScan"), QStringLiteral("&Scan for New Tables"));
    addSeparator(mnuFile, QStringLiteral("mnusep1"));
    mnuExit = addMenuAction(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("E&xit"));

    mnuUtilities = bar->addMenu(QStringLiteral("&Utilities"));
    mnuUtilities->setObjectName(QStringLiteral("mnuUtilities"));
    mnuExe = addMenuAction(mnuUtilities, QStringLiteral("mnuExe"), QStringLiteral("Set VP Exe &Location"));
    addSeparator(mnuUtilities, QStringLiteral("mnusep2"));
    mnuDates = addMenuAction(mnuUtilities, QStringLiteral("mnuDates"), QStringLiteral("Reset File &Dates"));
    mnuResetTimes = addMenuAction(mnuUtilities, QStringLiteral("mnuResetTimes"), QStringLiteral("Reset &Times Played"));
    mnuRest = addMenuAction(mnuUtilities, QStringLiteral("mnuRest"), QStringLiteral("&Reset Paths"));
    addSeparator(mnuUtilities, QStringLiteral("lkjl"));
    mnuCRC = addMenuAction(mnuUtilities, QStringLiteral("mnuCRC"), QStringLiteral("&Update CRC's"));
    addSeparator(mnuUtilities, QStringLiteral("dfd"));
    mnuVPT = addMenuAction(mnuUtilities, QStringLiteral("mnuVPT"), QStringLiteral("Import Data from &VPTs"));
    addSeparator(mnuUtilities, QStringLiteral("desd"));
    mnuImport = addMenuAction(mnuUtilities, QStringLiteral("mnuImport"), QStringLiteral("&Import VPLauncher Data"));
    addSeparator(mnuUtilities, QStringLiteral("mnusep3"));
    mnuSize = addMenuAction(mnuUtilities, QStringLiteral("mnuSize"), QStringLiteral("Restore Default Size"));
    addSeparator(mnuUtilities, QStringLiteral("dede"));
    mnuPurge = addMenuAction(mnuUtilities, QStringLiteral("mnuPurge"), QStringLiteral("&Purge Missing Tables"));
    addSeparator(mnuUtilities, QStringLiteral("mnuyyyy"));
    mnuBackup = addMenuAction(mnuUtilities, QStringLiteral("mnuBackup"), QStringLiteral("&Backup Data"));
    addSeparator(mnuUtilities, QStringLiteral("mnuvpssep"));
    mnuIdentify = addMenuAction(mnuUtilities, QStringLiteral("mnuIdentify"), QStringLiteral("Identify T&ables..."));
    mnuVpsUpdate = addMenuAction(mnuUtilities, QStringLiteral("mnuVpsUpdate"), QStringLiteral("Update VP&S Database"));
    addStandaloneActions(m_ctx, mnuUtilities, this); // Check Tables..., Update Patch List
    addSeparator(mnuUtilities, QStringLiteral("mnustatssep"));
    QAction* mnuStatistics =
        addMenuAction(mnuUtilities, QStringLiteral("mnuStatistics"), QStringLiteral("Statisti&cs..."));
    connect(mnuStatistics, &QAction::triggered, this, [this] { showStatisticsWindow(m_ctx, this); });

    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuMin = addMenuAction(mnuOptions, QStringLiteral("mnuMin"), QStringLiteral("&Minimize on Play"));
    mnuMin->setCheckable(true);
    addSeparator(mnuOptions, QStringLiteral("nothersep"));
    mnuSound = addMenuAction(mnuOptions, QStringLiteral("mnuSound"), QStringLiteral("Toggle Sou&nd"));
    mnuSound->setCheckable(true);
    addSeparator(mnuOptions, QStringLiteral("vpxsep"));
    mnuVpx = addMenuAction(mnuOptions, QStringLiteral("mnuVpx"), QStringLiteral("Scan .vpx Files Too"));
    mnuVpx->setCheckable(true);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = addMenuAction(mnuHelp, QStringLiteral("mnuHelpContents"), QStringLiteral("&Contents"));
    addSeparator(mnuHelp, QStringLiteral("jjj"));
    mnuAbout = addMenuAction(mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("&About"));

    mnufavorites = new QMenu(QStringLiteral("Popup"), this);
    mnufavorites->setObjectName(QStringLiteral("mnufavorites"));
    mnumnu = addMenuAction(mnufavorites, QStringLiteral("mnumnu"), QStringLiteral("Menu"));
    mnumnu->setEnabled(false);
    addSeparator(mnufavorites, QStringLiteral("kjk"));
    mnuPlay = addMenuAction(mnufavorites, QStringLiteral("mnuPlay"), QStringLiteral("&Play"));
    addSeparator(mnufavorites, QStringLiteral("mnuspace"));
    mnuAddit = addMenuAction(mnufavorites, QStringLiteral("mnuAddit"), QStringLiteral("Toggle &Favorites"));
    addSeparator(mnufavorites, QStringLiteral("mnuspace2"));
    mnuClip = addMenuAction(mnufavorites, QStringLiteral("mnuClip"), QStringLiteral("&Load Picture From Clipboard"));
    addSeparator(mnufavorites, QStringLiteral("dsa"));
    mnuTI = addMenuAction(mnufavorites, QStringLiteral("mnuTI"), QStringLiteral("View Table  &Info"));

    // The desktop's usual keys: F1 the manual, Ctrl+Q quit, Ctrl+S save the
    // changed record (the Details page's Save).
    mnuHelpContents->setShortcut(QKeySequence::HelpContents);
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    auto* saveRecord = new QAction(QStringLiteral("Save Record"), this);
    saveRecord->setObjectName(QStringLiteral("saveRecord"));
    saveRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(saveRecord);
    connect(saveRecord, &QAction::triggered, this, [this] {
        if (m_details->isDirty())
            m_details->cmdChange_Click();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuSize, &QAction::triggered, this, &frmPinball::mnuSize_Click);
    connect(mnuMin, &QAction::triggered, this, [this](bool on) { m_ctx.minimizeOnPlay = on; });
    connect(mnuSound, &QAction::triggered, this, [this](bool on) { m_ctx.soundOn = on; });
    connect(mnuPlay, &QAction::triggered, this, &frmPinball::tvwDB_DblClick);
    connect(mnuClip, &QAction::triggered, this, &frmPinball::mnuClip_Click);
    connect(mnuAddit, &QAction::triggered, m_details, &DetailsPanel::mnuAddit_Click);
    connect(mnuHelpContents, &QAction::triggered, this, [this] { showHelpContents(m_ctx, this); });
    connect(mnuAbout, &QAction::triggered, this, [this] {
        frmAbout about(m_ctx, this, this);
        runModal(about);
    });
    connect(mnuImport, &QAction::triggered, this, [this] {
        frmImport import(m_ctx, this, this);
        runModal(import);
    });
    connect(mnuVPT, &QAction::triggered, this, [this] { UpdateFromVPT(1); });
    connect(mnuTI, &QAction::triggered, this, &frmPinball::showTableInfoForSelection);
    connect(m_details, &DetailsPanel::readInfoRequested, this, &frmPinball::showTableInfoForSelection);
    connect(mnuTblScan, &QAction::triggered, this, &frmPinball::mnuTblScan_Click);
    connect(mnuCRC, &QAction::triggered, this, [this] { updateCrcsCommand(m_ctx, *this); });
    connect(mnuVpx, &QAction::triggered, this, [this](bool on) {
        if (m_ctx.settings)
            setVpxScanEnabled(*m_ctx.settings, on);
    });
    connect(mnuOptions, &QMenu::aboutToShow, this,
            [this] { mnuVpx->setChecked(m_ctx.settings && vpxScanEnabled(*m_ctx.settings)); });
    connect(mnuExe, &QAction::triggered, this, [this] { setSimulatorLocationCommand(m_ctx, *this); });
    connect(mnuDates, &QAction::triggered, this, [this] { resetFileDatesCommand(m_ctx, *this); });
    connect(mnuResetTimes, &QAction::triggered, this, [this] { resetTimesPlayedCommand(m_ctx, *this); });
    connect(mnuRest, &QAction::triggered, this, [this] { resetPathsCommand(m_ctx, *this); });
    connect(mnuPurge, &QAction::triggered, this, [this] { purgeMissingTablesCommand(m_ctx, *this); });
    connect(mnuBackup, &QAction::triggered, this, [this] { backupDataCommand(m_ctx, *this); });
    connect(mnuIdentify, &QAction::triggered, this, &frmPinball::mnuIdentify_Click);
    connect(mnuVpsUpdate, &QAction::triggered, this, &frmPinball::mnuVpsUpdate_Click);
    connect(mnuFile, &QMenu::aboutToShow, this, [this] { lblComments->clear(); });
    connect(mnuUtilities, &QMenu::aboutToShow, this, &frmPinball::onUtilitiesAboutToShow);
}

void frmPinball::onUtilitiesAboutToShow()
{
    // Reset Paths and Reset File Dates are not offered while the Details page is showing.
    const UtilitiesMenuAvailability a = utilitiesMenuAvailability(m_details->DetTab->currentIndex(), windowState());
    mnuRest->setEnabled(a.resetPaths);
    mnuDates->setEnabled(a.resetFileDates);
    mnuSize->setEnabled(a.restoreDefaultSize);
}

void frmPinball::mnuTblScan_Click()
{
    frmsearch scan(m_ctx, this, this);
    runModal(scan);
}

void frmPinball::mnuSize_Click()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    resize(twipsToPixelsX(9570, this), twipsToPixelsY(7005, this));
}

void frmPinball::mnuClip_Click()
{
    // The capture saves into the shown table's record: it needs a selected table
    // whose record is on the Details page (not the root, a detail line or nothing).
    if (selectedNodeKind() != NodeKind::Table || detailText(0).isEmpty())
        return;
    loadPictureFromClipboard(m_ctx, *this, selectedNodeText());
}

void frmPinball::mnuIdentify_Click()
{
    frmIdentify identify(m_ctx, this, this);
    runModal(identify);
}

void frmPinball::mnuVpsUpdate_Click()
{
    frmVpsUpdate update(m_ctx, this);
    runModal(update);
}

void frmPinball::applySettings(const UserSettings& s)
{
    if (s.windowState == 2) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        resize(twipsToPixelsX(s.width, this), twipsToPixelsY(s.height, this));
    }
    lblDirection->setText(s.direction);
    cboOrder->setCurrentText(s.orderBy);
    m_lastNodeIndex = s.lastPlay;
    m_appliedFilter = s.filter;
    m_appliedValue = s.sub;
    m_appliedOperator = s.op;
    m_ctx.soundOn = s.sound;
    m_ctx.minimizeOnPlay = s.minimizeOnPlay;
    mnuMin->setChecked(m_ctx.minimizeOnPlay);
    mnuSound->setChecked(m_ctx.soundOn);
    m_details->DetTab->setCurrentIndex(s.lastTab);
    m_ctx.lastPictureFolder = s.lastPicDir;
    cmdOperator->setText(m_appliedOperator);
}

UserSettings frmPinball::currentSettings() const
{
    UserSettings s;
    s.direction = lblDirection->text();
    s.orderBy = cboOrder->currentText();
    s.op = m_appliedOperator;
    s.lastPlay = m_lastNodeIndex;
    s.sub = cboFilterDet->currentText();
    s.filterSelected = cboFilter->currentIndex() >= 0;
    if (s.filterSelected)
        s.filter = cboFilter->currentData().toString();
    const Qt::WindowStates state = windowState();
    s.windowState = (state & Qt::WindowMinimized) ? 1 : (state & Qt::WindowMaximized) ? 2 : 0;
    const QSize size = (state & Qt::WindowMinimized) ? normalGeometry().size() : this->size();
    s.width = pixelsToTwipsX(size.width(), this);
    s.height = pixelsToTwipsY(size.height(), this);
    s.scaleHeight = pixelsToTwipsY(centralWidget()->height(), this);
    s.lastTab = m_details->DetTab->currentIndex();
    s.sound = m_ctx.soundOn;
    s.minimizeOnPlay = m_ctx.minimizeOnPlay;
    s.lastPicDir = m_ctx.lastPictureFolder;
    return s;
}

void frmPinball::fillFilterKinds()
{
    cboFilter->clear();
    for (const FilterKind& k : filterKinds())
        cboFilter->addItem(SmallIcons::icon(k.icon), k.text, k.key);
}

void frmPinball::load()
{
    // 1-2: the operator list is fixed; the window and its controls from the settings.
    if (m_ctx.settings)
        applySettings(loadUserSettings(*m_ctx.settings));
    // 3: the filter kinds.
    fillFilterKinds();
    cboFilter->setCurrentIndex(-1);
    // 4: the first tree, or the scan for an empty catalogue.
    const auto any = statements::hasAnyTable(*m_ctx.catalogue);
    if (any && *any) {
        RestoreFilter();
        cmdGO_Click();
        SelectLastNode();
    } else if (any) {
        // An empty catalogue: the first thing to do is find tables.
        frmsearch scan(m_ctx, this, this);
        scan.setFirstRun(true);
        runModal(scan);
    }
    // 5: the title.
    setWindowTitle(mainWindowTitle());
    // 6: without a simulator nothing can be played: ask for it now.
    if (m_ctx.simulatorPath.isEmpty()) {
        frmSettings settings(m_ctx, this, this);
        runModal(settings);
    }
}

void frmPinball::closeEvent(QCloseEvent* event)
{
    bool refuse = false;
    if (valueFrameVisible() && closeCheckRefuses())
        refuse = true;
    else if (!mnuFile->isEnabled() && !detailText(0).isEmpty())
        refuse = true; // a record has unsaved changes; the alert already says so
    if (refuse) {
        event->ignore();
        return;
    }
    unload();
    event->accept();
}

void frmPinball::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_ctx.catalogue)
        m_ctx.catalogue->close();
    if (m_ctx.settings)
        saveUserSettings(*m_ctx.settings, currentSettings());
    if (!m_ctx.dataFolder.isEmpty()) {
        QFile::remove(m_ctx.dataFile(QStringLiteral("temp.jpg")));
        QFile::remove(m_ctx.dataFile(QStringLiteral("temp.bmp")));
    }
}

void frmPinball::keyReleaseEvent(QKeyEvent* event)
{
    // F2 captures a picture for the selected table; never while a record is being
    // edited, since the capture saves through the record editor.
    if (event->key() == Qt::Key_F2) {
        if (mnuFile->isEnabled())
            mnuClip_Click();
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

QString frmPinball::statusText(int panel) const
{
    return panel >= 1 && panel <= 4 ? sbrDB[size_t(panel - 1)]->text() : QString();
}

void frmPinball::setStatusPanel(int panel, const QString& text)
{
    if (panel == 2 && m_tableNamePanel) {
        m_tableNamePanel->setText(text); // with its tool-tip
    } else if (panel >= 1 && panel <= 4 && sbrDB[size_t(panel - 1)]) {
        QLabel* label = sbrDB[size_t(panel - 1)];
        label->setText(text);
        // Exactly what the text needs: the name's panel stretches into the rest.
        const QMargins m = label->contentsMargins();
        // (the texts' trailing blanks need no room of their own).
        const int needed = text.isEmpty() ? 0
                                          : label->fontMetrics().horizontalAdvance(text.trimmed()) + m.left()
                + m.right() + 2 * (label->frameWidth() + label->margin()) + 6;
        label->setFixedWidth(needed);
        label->setVisible(!text.isEmpty());
    }
}

void frmPinball::setBrowsingEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cboFilter, cboFilterDet, cmdOperator, tvwDB, cmdGo, cmdPlay})
        w->setEnabled(enabled);
    mnuFile->setEnabled(enabled);
    mnuFile->menuAction()->setEnabled(enabled);
    mnuUtilities->setEnabled(enabled);
    mnuUtilities->menuAction()->setEnabled(enabled);
    updateGoLook();
}

QString frmPinball::selectedFilterKey() const
{
    return cboFilter->currentIndex() >= 0 ? cboFilter->currentData().toString() : QString();
}

void frmPinball::selectFilterKey(const QString& key)
{
    cboFilter->setCurrentIndex(cboFilter->findData(key));
}

void frmPinball::UpdateFromVPT(int showProgress)
{
    runBulkUpdate(m_ctx, this, showProgress);
}

void frmPinball::showTableInfoForSelection()
{
    // The window itself answers a node that is no table ("no table Information").
    showTableInfo(m_ctx, this, selectedNodeTag());
}

QString frmPinball::detailText(int index) const
{
    return m_details->detailText(index);
}

void frmPinball::setDetailText(int index, const QString& text)
{
    m_details->setDetailText(index, text);
}

void frmPinball::cmdChange_Click()
{
    m_details->cmdChange_Click();
}

void frmPinball::cmdSaveRules_Click()
{
    m_details->cmdSaveRules_Click();
}

void frmPinball::showSimulatorSettings()
{
    showSimulatorSettingsModeless(m_ctx, this);
}

void frmPinball::ClearDetails()
{
    m_details->ClearDetails();
}

void frmPinball::ShowDetails(const QString& fileName)
{
    m_details->ShowDetails(fileName);
}

QString frmPinball::NotesPreview(const QString& fileName)
{
    return m_details->NotesPreview(fileName);
}

void frmPinball::playTable(const QString& fileName, const QString& displayName, qint64 recordId)
{
    m_launcher->PlayTable(fileName, displayName, recordId);
}

} // namespace ludora
