#include "browser/ui/detailspanel.h"

#include "core/appcontext.h"
#include "pictures/rasterimage.h"
#include "browser/notespreview.h"
#include "browser/recordeditor.h"
#include "browser/ui/detailshost.h"
#include "browser/ui/detailspicture.h"
#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "catalogue/filesystem.h"
#include "catalogue/textfile.h"
#include "ui/picturebox.h"
#include "ui/palettecolours.h"
#include "ui/prompts.h"
#include "vps/ui/vpsdetailsbox.h"
#include "scores/ui/highscoresbox.h"
#include "standalone/ui/readinessbox.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace ludora {

namespace {

// File names from Windows collections often have upper-case endings, which Linux
// file dialogs tell apart.
const QString kPictureFilter =
    QStringLiteral("Pictures (*.bmp *.jpg *.gif *.jpeg *.png *.BMP *.JPG *.GIF *.JPEG *.PNG)");
const QString kTextFilter = QStringLiteral("Text (*.txt *.TXT)");
const QString kAlertText = QStringLiteral("Record Changed! Click CANCEL or SAVE to continue.");

QString captionOf(int index)
{
    return QLatin1String(recordField(index).caption);
}

// A path the file system cannot even look up (a NUL byte, a name that is too
// long), as opposed to one that merely names no file.
bool pathSyntaxError(const QString& path, DbError* error)
{
    if (path.contains(QChar(u'\0'))) {
        error->number = EINVAL;
        error->description = QString::fromLocal8Bit(std::strerror(EINVAL));
        return true;
    }
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENAMETOOLONG) {
        error->number = ENAMETOOLONG;
        error->description = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
        return true;
    }
    return false;
}

// Calls back when the watched widget is shown or hidden (its own show() or
// hide(), whether or not its parent is on screen).
class VisibilityFollower : public QObject {
public:
    VisibilityFollower(QObject* parent, std::function<void(bool)> onChange)
        : QObject(parent), m_onChange(std::move(onChange))
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            m_onChange(event->type() == QEvent::ShowToParent);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> m_onChange;
};

QString messageOf(const DbError& error, const QString& separator)
{
    return QString::number(error.number) + separator + error.description;
}

} // namespace

DetailsPanel::DetailsPanel(AppContext& ctx, DetailsHost& host, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_host(host), m_loadScreenshot([](const QString&, PictureBox*) { return false; })
{
    setObjectName(QStringLiteral("DetailsPanel"));

    DetTab = new QTabWidget(this);
    DetTab->setObjectName(QStringLiteral("DetTab"));
    buildPicturePages();
    DetTab->addTab(buildDetailsPage(), QStringLiteral("Details"));
    DetTab->addTab(buildRulesPage(), QStringLiteral("Rules (Text)"));
    DetTab->addTab(new HighScoresBox(m_ctx), QStringLiteral("High Scores"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DetTab);

    // Placed by the main window (under the tree, and above the panel); until
    // then they belong to nobody and the destructor takes care of them.
    lblComments = new QLabel;
    lblComments->setObjectName(QStringLiteral("lblComments"));
    lblComments->setTextFormat(Qt::PlainText);
    lblComments->setWordWrap(true);
    lblComments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblComments->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    pnlAlert = new QLabel;
    pnlAlert->setObjectName(QStringLiteral("pnlAlert"));
    pnlAlert->setAlignment(Qt::AlignCenter);
    pnlAlert->setTextFormat(Qt::PlainText);
    pnlAlert->setText(kAlertText);
    {
        // Picked against the palette: a light or a dark scheme keeps it readable.
        const QPalette pal = pnlAlert->palette();
        const QColor back = tinted(pal.color(QPalette::Window), QColor(255, 200, 40), 0.22);
        const QColor edge = tinted(pal.color(QPalette::Window), QColor(224, 184, 74), 0.7);
        pnlAlert->setStyleSheet(QStringLiteral("QLabel#pnlAlert { color: %1; font-weight: bold; background: %2;"
                                               " border: 1px solid %3; border-radius: 3px; padding: 3px 8px; }")
                                    .arg(warningText(pal).name(), back.name(), edge.name()));
    }
    pnlAlert->hide();

    // Empty from the start. The host may still be building its own controls
    // (the status bar) while it makes this panel, so it is not called yet.
    ClearDetails();
    m_hostReady = true;
}

DetailsPanel::~DetailsPanel()
{
    if (lblComments && !lblComments->parent())
        delete lblComments;
    if (pnlAlert && !pnlAlert->parent())
        delete pnlAlert;
}

void DetailsPanel::setScreenshotLoader(ScreenshotLoader loader)
{
    if (loader)
        m_loadScreenshot = std::move(loader);
    else
        m_loadScreenshot = [](const QString&, PictureBox*) { return false; };
}

// ---------------------------------------------------------------- building

void DetailsPanel::buildPicturePages()
{
    const struct {
        PictureBox** box;
        const char* name;
        const char* caption;
    } pages[] = {
        {&imgShot, "imgShot", "Screen Shot"},
        {&imgFlyer, "imgFlyer", "Flyer"},
        {&imgRules, "imgRules", "Rules"},
    };
    for (const auto& page : pages) {
        auto* holder = new QWidget;
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        *page.box = new PictureBox(holder);
        (*page.box)->setObjectName(QLatin1String(page.name));
        l->addWidget(*page.box);
        DetTab->addTab(holder, QLatin1String(page.caption));
    }
}

QLineEdit* DetailsPanel::lineBox(int index)
{
    auto* box = new QLineEdit;
    box->setObjectName(QStringLiteral("txtDet%1").arg(index));
    // A line box cuts its text at 32,767 characters unless told otherwise, and
    // the save would then store the cut text over the whole one.
    box->setMaxLength(std::numeric_limits<int>::max());
    txtDet[size_t(index)] = box;
    connect(box, &QLineEdit::textChanged, this, &DetailsPanel::onEdited);
    return box;
}

QPlainTextEdit* DetailsPanel::textBox(int index)
{
    auto* box = new QPlainTextEdit;
    box->setObjectName(QStringLiteral("txtDet%1").arg(index));
    box->setTabChangesFocus(true);
    txtDet[size_t(index)] = box;
    connect(box, &QPlainTextEdit::textChanged, this, &DetailsPanel::onEdited);
    return box;
}

QLabel* DetailsPanel::caption(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

QWidget* DetailsPanel::buildDetailsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // The record key: never shown, never typed into.
    QLineEdit* id = lineBox(0);
    id->setParent(page);
    id->setReadOnly(true);
    id->hide();

    auto labelled = [&](std::array<QLabel*, 11>& arr, int labelIndex, const QString& text, QWidget* box) {
        QLabel* l = caption(text, box);
        l->setObjectName(QStringLiteral("Label2%1").arg(labelIndex));
        arr[size_t(labelIndex)] = l;
        return l;
    };
    // Read-only boxes look like the platform's read-only fields: the window's
    // colour instead of the writing white, in every state (a disabled panel
    // included). They still take the focus, so their text can be selected and copied.
    auto readOnlyLook = [](QLineEdit* box) {
        box->setReadOnly(true);
        QPalette pal = box->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::Base, pal.color(group, QPalette::Window));
        box->setPalette(pal);
    };
    auto chooser = [](const char* name) {
        auto* b = new QPushButton(QStringLiteral("**"));
        b->setObjectName(QLatin1String(name));
        b->setFixedWidth(30);
        b->setAutoDefault(false);
        return b;
    };

    // Columns: 0 caption, 1 box, 2 second caption, 3 second box, 4 chooser.
    int row = 0;
    QLineEdit* name = lineBox(2);
    Di[2] = caption(captionOf(2), name);
    Di[2]->setObjectName(QStringLiteral("Di2"));
    grid->addWidget(Di[2], row, 0);
    grid->addWidget(name, row++, 1, 1, 4);

    QLineEdit* file = lineBox(3);
    readOnlyLook(file);
    grid->addWidget(labelled(Label2, 3, captionOf(3), file), row, 0);
    grid->addWidget(file, row++, 1, 1, 4);

    QLineEdit* fileDate = lineBox(11);
    readOnlyLook(fileDate);
    grid->addWidget(labelled(Label2, 10, captionOf(11), fileDate), row, 0);
    grid->addWidget(fileDate, row++, 1, 1, 4);

    QLineEdit* author = lineBox(4);
    QLineEdit* version = lineBox(5);
    version->setFixedWidth(72);
    grid->addWidget(labelled(Label2, 4, captionOf(4), author), row, 0);
    grid->addWidget(author, row, 1);
    grid->addWidget(labelled(Label2, 5, captionOf(5), version), row, 2, Qt::AlignRight);
    grid->addWidget(version, row++, 3, 1, 2);

    QLineEdit* company = lineBox(6);
    QLineEdit* year = lineBox(1);
    year->setFixedWidth(72);
    grid->addWidget(labelled(Label2, 6, captionOf(6), company), row, 0);
    grid->addWidget(company, row, 1);
    grid->addWidget(labelled(Label2, 1, captionOf(1), year), row, 2, Qt::AlignRight);
    grid->addWidget(year, row++, 3, 1, 2);

    const struct {
        int box;
        int label;
        QPushButton** button;
        const char* buttonName;
    } pictures[] = {
        {7, 7, &Command2, "Command2"},
        {8, 8, &Command3, "Command3"},
        {10, 2, &Command4, "Command4"},
    };
    for (const auto& p : pictures) {
        QLineEdit* box = lineBox(p.box);
        *p.button = chooser(p.buttonName);
        grid->addWidget(labelled(Label2, p.label, captionOf(p.box), box), row, 0);
        grid->addWidget(box, row, 1, 1, 3);
        grid->addWidget(*p.button, row++, 4);
    }

    QPlainTextEdit* notes = textBox(9);
    constexpr int kNotesLeast = 48;
    notes->setMinimumHeight(kNotesLeast);
    QLabel* notesCaption = labelled(Label2, 9, captionOf(9), notes);
    grid->addWidget(notesCaption, row, 0, Qt::AlignTop);
    grid->addWidget(notes, row, 1, 1, 4);
    grid->setRowStretch(row++, 1);

    // The VPS game and release (shown only for an identified table) and the
    // standalone check (shown once a table was checked). They scroll together
    // rather than grow the page: with either shown the notes give up the room
    // the scroll's least height takes, so the page's (and the window's)
    // smallest height is the same for every table, and the window keeps its
    // size, maximized or not.
    auto* extras = new QWidget;
    auto* extrasLayout = new QVBoxLayout(extras);
    extrasLayout->setContentsMargins(0, 0, 0, 0);
    auto* vps = new VpsDetailsBox(m_ctx);
    auto* ready = new ReadinessBox(m_ctx);
    extrasLayout->addWidget(vps);
    extrasLayout->addWidget(ready);
    auto* vpsScroll = new QScrollArea(page);
    vpsScroll->setObjectName(QStringLiteral("vpsScroll"));
    vpsScroll->setFrameShape(QFrame::NoFrame);
    vpsScroll->setWidgetResizable(true);
    vpsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vpsScroll->setWidget(extras);
    vpsScroll->viewport()->setAutoFillBackground(false);
    const int vpsLeast = fontMetrics().lineSpacing() + 4;
    vpsScroll->setMinimumHeight(vpsLeast);
    const int notesWithVps =
        std::max(fontMetrics().lineSpacing() + 6, kNotesLeast - vpsLeast - grid->verticalSpacing());
    auto follow = [vpsScroll, notes, notesWithVps, vps, ready](bool) {
        const bool shown = !vps->isHidden() || !ready->isHidden();
        notes->setMinimumHeight(shown ? notesWithVps : kNotesLeast);
        vpsScroll->setVisible(shown);
    };
    follow(true);
    vps->installEventFilter(new VisibilityFollower(vps, follow));
    ready->installEventFilter(new VisibilityFollower(ready, follow));
    grid->addWidget(vpsScroll, row++, 0, 1, 5);

    chkPinMame = new QCheckBox(QStringLiteral("PinMame"));
    chkPinMame->setObjectName(QStringLiteral("chkPinMame"));
    chkFavorite = new QCheckBox(QStringLiteral("Favorite"));
    chkFavorite->setObjectName(QStringLiteral("chkFavorite"));
    // A program-set value notifies too; LoadingFlag tells the two apart.
    connect(chkPinMame, &QCheckBox::stateChanged, this, &DetailsPanel::onEdited);
    connect(chkFavorite, &QCheckBox::stateChanged, this, &DetailsPanel::onEdited);

    cmdReadInfo = new QPushButton(QStringLiteral("View Table Info from VPT"));
    cmdReadInfo->setObjectName(QStringLiteral("cmdReadInfo"));
    cmdReadInfo->setAutoDefault(false);
    connect(cmdReadInfo, &QPushButton::clicked, this, &DetailsPanel::readInfoRequested);

    cmdChange = new QPushButton(QStringLiteral("Save"));
    cmdChange->setObjectName(QStringLiteral("cmdChange"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdDelete = new QPushButton(QStringLiteral("Delete"));
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    for (QPushButton* b : {cmdChange, cmdCancel, cmdDelete})
        b->setAutoDefault(false);

    // Check boxes stacked at the left; the table-file button beside the first,
    // Save, Cancel and Delete in one row beside the second.
    auto* bottom = new QGridLayout;
    bottom->setHorizontalSpacing(6);
    bottom->setVerticalSpacing(2);
    bottom->addWidget(chkPinMame, 0, 0);
    bottom->addWidget(chkFavorite, 1, 0);
    bottom->setColumnStretch(1, 1);
    bottom->addWidget(cmdReadInfo, 0, 2, 1, 3);
    bottom->addWidget(cmdChange, 1, 2);
    bottom->addWidget(cmdCancel, 1, 3);
    bottom->addWidget(cmdDelete, 1, 4);
    grid->addLayout(bottom, row++, 0, 1, 5);

    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 64);

    connect(cmdChange, &QPushButton::clicked, this, &DetailsPanel::cmdChange_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &DetailsPanel::cmdCancel_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &DetailsPanel::cmdDelete_Click);
    connect(Command2, &QPushButton::clicked, this, &DetailsPanel::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &DetailsPanel::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &DetailsPanel::Command4_Click);

    // Tab order as the form reads, top to bottom.
    QWidget* order[] = {name,       file,        fileDate,    author,    version,    company,  year,
                        txtDet[7],  Command2,    txtDet[8],   Command3,  txtDet[10], Command4, notes,
                        chkPinMame, chkFavorite, cmdReadInfo, cmdChange, cmdCancel,  cmdDelete};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return page;
}

QWidget* DetailsPanel::buildRulesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    QPlainTextEdit* rules = textBox(12);
    rules->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(rules, 1);

    cmdReadRule = new QPushButton(QStringLiteral("Read From File"));
    cmdReadRule->setObjectName(QStringLiteral("cmdReadRule"));
    cmdSaveRules = new QPushButton(QStringLiteral("Save"));
    cmdSaveRules->setObjectName(QStringLiteral("cmdSaveRules"));
    cmdCancelRules = new QPushButton(QStringLiteral("Cancel"));
    cmdCancelRules->setObjectName(QStringLiteral("cmdCancelRules"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdReadRule);
    buttons->addStretch(1);
    buttons->addWidget(cmdSaveRules);
    buttons->addWidget(cmdCancelRules);
    for (QPushButton* b : {cmdReadRule, cmdSaveRules, cmdCancelRules})
        b->setAutoDefault(false);
    layout->addLayout(buttons);

    connect(cmdReadRule, &QPushButton::clicked, this, &DetailsPanel::cmdReadRule_Click);
    connect(cmdSaveRules, &QPushButton::clicked, this, &DetailsPanel::cmdSaveRules_Click);
    connect(cmdCancelRules, &QPushButton::clicked, this, &DetailsPanel::cmdCancel_Click);
    return page;
}

// ---------------------------------------------------------------- boxes

QString DetailsPanel::detailText(int index) const
{
    if (index < 0 || index >= int(txtDet.size()))
        return {};
    QWidget* w = txtDet[size_t(index)];
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    auto* edit = static_cast<QPlainTextEdit*>(w);
    // An untouched box gives back exactly what it was given: the editor would turn
    // lone CRs and non-breaking spaces into something else.
    if (!edit->document()->isModified())
        return m_loadedText[size_t(index)];
    QString text = edit->toPlainText();
    // Notes written on Windows keep their CR LF line ends when saved again.
    if (m_crlf[size_t(index)])
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void DetailsPanel::setBox(int index, const QString& text)
{
    QWidget* w = txtDet[size_t(index)];
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(text);
        line->setCursorPosition(0); // long paths show their beginning...
        if (recordField(index).isPath())
            line->setToolTip(text); // ...and the whole of them on hover
        return;
    }
    m_crlf[size_t(index)] = text.contains(QLatin1String("\r\n"));
    m_loadedText[size_t(index)] = text;
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* edit = static_cast<QPlainTextEdit*>(w);
    edit->setPlainText(shown);
    edit->document()->setModified(false);
}

void DetailsPanel::setDetailText(int index, const QString& text)
{
    if (index >= 0 && index < int(txtDet.size()))
        setBox(index, text);
}

void DetailsPanel::onEdited()
{
    if (!m_loading)
        SetEditMode(true);
}

void DetailsPanel::setCommentsText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lblComments->setText(shown);
}

QString DetailsPanel::NotesPreview(const QString& fileName) const
{
    return m_ctx.catalogue ? ludora::NotesPreview(*m_ctx.catalogue, fileName) : QString();
}

void DetailsPanel::showNotesPreview(const QString& fileName)
{
    setCommentsText(NotesPreview(fileName));
}

// ---------------------------------------------------------------- filling

void DetailsPanel::ClearDetails()
{
    m_shownFileName.clear();
    m_loading = true;
    for (int i = 0; i < int(txtDet.size()); ++i)
        setBox(i, QString());
    chkPinMame->setChecked(false);
    chkFavorite->setChecked(false);
    m_loading = false;
    for (PictureBox* box : {imgShot, imgFlyer, imgRules})
        box->setPicture(DefaultPicture());
    if (m_hostReady) {
        for (int panel = 2; panel <= 4; ++panel)
            m_host.setStatusPanel(panel, QString());
    }
    setCommentsText(QString());
    if (auto* vps = findChild<VpsDetailsBox*>())
        vps->clearTable();
    if (auto* scores = findChild<HighScoresBox*>())
        scores->clearTable();
    if (auto* ready = findChild<ReadinessBox*>())
        ready->clearTable();
    DetTab->setEnabled(false);
}

void DetailsPanel::ShowDetails(const QString& fileName)
{
    ClearDetails();
    m_shownFileName = fileName;

    auto fail = [this](const DbError& error) {
        m_ctx.prompts->message(m_host.hostWidget(), messageOf(error, QStringLiteral(":  ")), applicationTitle(),
                               PromptIcon::None, PromptButtons::Ok);
        DetTab->setEnabled(true);
        m_loading = false;
    };

    DbError error;
    RecordEditor editor(*m_ctx.catalogue);
    if (!editor.load(fileName, &error))
        return fail(error);

    m_loading = true;
    for (const RecordField& f : recordFields())
        if (const QString& text = editor.texts()[size_t(f.index)]; !text.isNull())
            setBox(f.index, text); // a null column leaves its box empty
    chkPinMame->setChecked(editor.pinMame());
    chkFavorite->setChecked(editor.favorite());
    const TableRecord& record = editor.record();
    using C = TableColumn;
    if (auto* vps = findChild<VpsDetailsBox*>()) {
        const auto fileDate = fromCatalogueDate(record.value(C::FileDate));
        vps->showTable(record.text(C::VPSGameID), record.text(C::VPSTableID), fileDate ? *fileDate : QDateTime());
    }
    if (auto* scores = findChild<HighScoresBox*>())
        scores->showTable(fileName);
    if (auto* ready = findChild<ReadinessBox*>())
        ready->showTable(record.id());

    const QString twoSpaces = QStringLiteral("  ");
    const QVariant played = record.value(C::TimesPlayed);
    const QVariant lastPlayed = record.value(C::LastPlayed);
    const QString lastText = lastPlayed.isNull() ? QStringLiteral("Never") : generalDateText(lastPlayed);
    m_host.setStatusPanel(2, QStringLiteral("Current Table: ") + detailText(2) + twoSpaces);
    m_host.setStatusPanel(
        3, QStringLiteral("Times Played: ") + (played.isNull() ? QStringLiteral("0") : played.toString()) + twoSpaces);
    m_host.setStatusPanel(4, QStringLiteral("Last Played: ") + lastText + twoSpaces);
    m_loading = false;

    showNotesPreview(fileName);

    const struct {
        const char* step;
        int box;
        PictureBox* picture;
    } pictures[] = {
        {"Loading Screen Shot", 7, imgShot},
        {"Loading Flyer Pic", 8, imgFlyer},
        {"Loading Rules PIc", 10, imgRules},
    };
    for (const auto& p : pictures) {
        const QString stepText = QLatin1String(p.step);
        const QString path = detailText(p.box);
        DbError syntax;
        if (!path.isEmpty() && pathSyntaxError(path, &syntax)) {
            m_ctx.prompts->message(m_host.hostWidget(),
                                   QStringLiteral("error while: ") + stepText + QLatin1Char('\r')
                                       + messageOf(syntax, QStringLiteral(": ")),
                                   applicationTitle(), PromptIcon::None, PromptButtons::Ok);
            continue;
        }
        // A path without any "." is taken for no picture, even when such a file exists.
        const bool usable = !path.isEmpty() && path.contains(QLatin1Char('.')) && FileSystem::FileExists(path);
        if (usable) {
            QString why;
            const QImage image = readRasterImageFile(path, &why); // raster formats only, never a FIFO
            if (image.isNull())
                return fail(DbError{481, QStringLiteral("Invalid picture: %1 (%2)").arg(path, why)});
            p.picture->setPicture(image);
        } else if (p.picture == imgShot) {
            m_loadScreenshot(fileName, imgShot); // keeps DefaultPicture when the file stores none
        } else {
            p.picture->setPicture(DefaultPicture());
        }
    }
    DetTab->setEnabled(true);
}

// ---------------------------------------------------------------- editing

void DetailsPanel::SetEditMode(bool dirty)
{
    const bool changed = dirty != m_dirty;
    m_dirty = dirty;
    pnlAlert->hide();
    m_host.setBrowsingEnabled(!dirty);
    const int current = DetTab->currentIndex();
    for (int i = 0; i < DetTab->count(); ++i)
        DetTab->setTabEnabled(i, !dirty || i == current);
    if (changed)
        Q_EMIT editModeChanged(dirty);
    if (!dirty)
        return;
    setCommentsText(QString());
    pnlAlert->setText(kAlertText);
    pnlAlert->show();
}

bool DetailsPanel::shownId(qint64* id) const
{
    const auto key = RecordEditor::keyOf(detailText(0));
    if (key)
        *id = *key;
    return key.has_value();
}

RecordTexts DetailsPanel::boxTexts() const
{
    RecordTexts texts;
    for (int i = 0; i < kRecordFieldCount; ++i)
        texts[size_t(i)] = detailText(i);
    return texts;
}

void DetailsPanel::reportRefused(const DbError& error)
{
    m_ctx.prompts->message(m_host.hostWidget(), error.description, applicationTitle(), PromptIcon::Critical,
                           PromptButtons::Ok);
}

void DetailsPanel::cmdChange_Click()
{
    if (detailText(0).isEmpty())
        return;
    const RecordTexts texts = boxTexts();
    if (const int bad = RecordEditor::invalidFileField(texts); bad >= 0) {
        m_ctx.prompts->message(m_host.hostWidget(), RecordEditor::invalidFileMessage(), applicationTitle(),
                               PromptIcon::None, PromptButtons::Ok);
        auto* box = static_cast<QLineEdit*>(txtDet[size_t(bad)]);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return;
    }
    qint64 id = 0;
    if (!shownId(&id))
        return;

    DbError error;
    RecordEditor editor(*m_ctx.catalogue);
    if (!editor.save(id, texts, chkPinMame->checkState() != Qt::Unchecked, chkFavorite->checkState() != Qt::Unchecked,
                     &error))
        return reportRefused(error); // still dirty, the boxes as typed

    SetEditMode(false);
    m_host.setLastNodeIndex(m_host.selectedNodeIndex());
    // The node still names the file the row had; with a new file name saved the
    // refill would find no row (or another one), so the node follows the row.
    const QString savedFileName = detailText(3);
    const QString tag = m_host.selectedNodeTag();
    const bool tableNode = m_host.selectedNodeKind() == DetailsHost::NodeKind::Table;
    if (tableNode && !savedFileName.isEmpty() && savedFileName != tag)
        m_host.setSelectedNodeTag(savedFileName);
    if (!tableNode && !savedFileName.isEmpty())
        m_shownFileName = savedFileName;
    ShowDetails(refillFileName());
}

QString DetailsPanel::refillFileName() const
{
    const DetailsHost::NodeKind kind = m_host.selectedNodeKind();
    if (kind == DetailsHost::NodeKind::Root || kind == DetailsHost::NodeKind::Detail)
        return m_shownFileName;
    return m_host.selectedNodeTag();
}

void DetailsPanel::cmdCancel_Click()
{
    const QString fileName = refillFileName();
    if (fileName.isEmpty())
        return;
    ShowDetails(fileName);
    SetEditMode(false);
}

void DetailsPanel::cmdDelete_Click()
{
    if (detailText(0).isEmpty())
        return;
    if (m_ctx.prompts->message(m_host.hostWidget(), QStringLiteral("Delete the current table?"), m_host.caption(),
                               PromptIcon::Question, PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    qint64 id = 0;
    if (!shownId(&id))
        return;
    DbError error;
    int affected = 0;
    if (!RecordEditor(*m_ctx.catalogue).remove(id, &error, &affected))
        return reportRefused(error);
    SetEditMode(false);
    m_host.cmdGO_Click();
}

void DetailsPanel::cmdReadRule_Click()
{
    const QString path =
        m_ctx.prompts->openFile(m_host.hostWidget(), QStringLiteral("Select Rules File"), QString(), kTextFilter);
    if (path.isEmpty() || !FileSystem::FileExists(path))
        return;
    QStringList lines;
    DbError error;
    if (!readTextFileLines(path, &lines, &error)) {
        m_ctx.prompts->message(m_host.hostWidget(),
                               QStringLiteral("Error trying to read: ") + path
                                   + QStringLiteral("\r\nTry reading the file in another editor and pasting the text."),
                               applicationTitle(), PromptIcon::None, PromptButtons::Ok);
        return;
    }
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    setBox(12, text); // not loading: this is an edit
}

void DetailsPanel::cmdSaveRules_Click()
{
    if (detailText(0).isEmpty())
        return;
    qint64 id = 0;
    if (!shownId(&id))
        return;
    DbError error;
    if (!RecordEditor(*m_ctx.catalogue).saveRules(id, detailText(12), &error))
        return reportRefused(error);
    SetEditMode(false);
    m_host.setLastNodeIndex(m_host.selectedNodeIndex());
    ShowDetails(refillFileName());
}

void DetailsPanel::choosePicture(int index, const QString& title)
{
    const QString chosen = m_ctx.prompts->openFile(m_host.hostWidget(), title, detailText(index), kPictureFilter);
    if (!chosen.isEmpty()) // cancelled: the box keeps its text
        setBox(index, chosen);
}

void DetailsPanel::Command2_Click()
{
    choosePicture(7, QStringLiteral("Select Image File"));
}

void DetailsPanel::Command3_Click()
{
    choosePicture(8, QStringLiteral("Select Flyer File"));
}

void DetailsPanel::Command4_Click()
{
    choosePicture(10, QStringLiteral("Select Rules File"));
}

void DetailsPanel::mnuAddit_Click()
{
    if (!m_host.treeHasNodes())
        return;
    if (m_host.selectedNodeKind() != DetailsHost::NodeKind::Table)
        return;
    const QString tag = m_host.selectedNodeTag();
    const bool makeFavourite = chkFavorite->checkState() == Qt::Unchecked;
    // Every row with this display name changes, not only the shown one.
    if (!RecordEditor(*m_ctx.catalogue).setFavorite(m_host.selectedNodeText(), makeFavourite))
        return;
    m_host.setSelectedNodeIcon(makeFavourite                 ? QStringLiteral("favorite")
                                   : chkPinMame->isChecked() ? QStringLiteral("mame")
                                                             : QStringLiteral("pinball"));
    ShowDetails(tag);
    if (m_host.selectedFilterKey() == QLatin1String("Favorites")) {
        m_host.selectFilterKey(QStringLiteral("All"));
        m_host.cmdGO_Click();
    }
}

} // namespace ludora
