#include "vptinfo/ui/frmreadvpt.h"

#include "core/appcontext.h"
#include "ui/mainwindowapi.h"
#include "ui/picturebox.h"
#include "ui/prompts.h"
#include "ui/screenfit.h"
#include "vptinfo/storagetools.h"
#include "vptinfo/ui/loadscreenshot.h"

#include <QComboBox>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace ludora {

namespace {

// The stream each box shows, by box index.
const char* const kBoxStream[9] = {"TableName",     "AuthorName", "TableVersion",     "ReleaseDate", "AuthorEmail",
                                   "AuthorWebSite", "TableBlurb", "TableDescription", "TableRules"};
// The captions lblInfo(0..8), and which label stands beside each box.
const char* const kLabelText[9] = {"Table Name",  "Table Author", "Release Date", "E-Mail", "Web Site",
                                   "Short Blurb", "Description",  "Rules",        "Version"};
constexpr int kBoxLabel[9] = {0, 1, 8, 2, 3, 4, 5, 6, 7};

// Blanks only, as the catalogue has always trimmed.
bool isBlank(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

frmReadVPT::frmReadVPT(AppContext& ctx, MainWindowApi* main, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_main(main),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("frmReadVPT"));
    setWindowTitle(QStringLiteral("Table Information"));
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);

    for (int i = 0; i < 9; ++i) {
        QWidget* box;
        if (i < 6) {
            auto* line = new QLineEdit(this);
            line->setMaxLength(1 << 20);
            box = line;
        } else {
            auto* text = new QPlainTextEdit(this);
            text->setTabChangesFocus(true);
            text->setVerticalScrollBarPolicy(i == 6 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
            box = text;
        }
        box->setObjectName(QStringLiteral("txtInfo%1").arg(i));
        box->setProperty("tag", QString::fromLatin1(kBoxStream[i]));
        txtInfo[size_t(i)] = box;
    }
    for (int i = 0; i < 9; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kLabelText[i]), this);
        label->setObjectName(QStringLiteral("lblInfo%1").arg(i));
        lblInfo[size_t(i)] = label;
    }
    for (int box = 0; box < 9; ++box)
        lblInfo[size_t(kBoxLabel[box])]->setBuddy(txtInfo[size_t(box)]);

    // The short boxes keep room for what they usually hold (a version such as
    // 1.0.0.0, a date); the preview gives way first when the window is small.
    const int charWidth = fontMetrics().averageCharWidth();
    for (int i : {0, 1, 4, 5})
        txtInfo[size_t(i)]->setMinimumWidth(charWidth * 16);
    for (int i : {2, 3})
        txtInfo[size_t(i)]->setMinimumWidth(charWidth * 11);

    auto* blurb = static_cast<QPlainTextEdit*>(txtInfo[6]);
    blurb->setFixedHeight(blurb->fontMetrics().lineSpacing() * 3 + 14);

    cmdMail = new QPushButton(QStringLiteral("Send Mail"), this);
    cmdMail->setObjectName(QStringLiteral("cmdMail"));
    cmdSite = new QPushButton(QStringLiteral("Go To Site"), this);
    cmdSite->setObjectName(QStringLiteral("cmdSite"));
    cmdUpdateFace = new QPushButton(QStringLiteral("Update Ludora Details"), this);
    cmdUpdateFace->setObjectName(QStringLiteral("cmdUpdateFace"));
    Command1 = new QPushButton(QStringLiteral("Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Enter in a box closes the window rather than copying or mailing.
    for (QPushButton* b : {cmdMail, cmdSite, cmdUpdateFace})
        b->setAutoDefault(false);
    Command1->setDefault(true);

    lblPreview = new QLabel(QStringLiteral("Picture Preview"), this);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    picThm = new PictureBox(this);
    picThm->setObjectName(QStringLiteral("picThm"));
    picThm->setFrameShape(QFrame::StyledPanel);
    picThm->setFrameShadow(QFrame::Sunken);
    picThm->setPlaceholderText(QStringLiteral("No screenshot in this table"));
    picThm->setMinimumSize(160, 120);
    lblPreview->setBuddy(picThm);
    lblCustom = new QLabel(QStringLiteral("Custom:"), this);
    lblCustom->setObjectName(QStringLiteral("lblCustom"));
    cboCustom = new QComboBox(this);
    cboCustom->setObjectName(QStringLiteral("cboCustom"));
    cboCustom->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboCustom->setMinimumContentsLength(16);
    lblCustom->setBuddy(cboCustom);
    txtCustom = new QPlainTextEdit(this);
    txtCustom->setObjectName(QStringLiteral("txtCustom"));
    txtCustom->setTabChangesFocus(true);
    txtCustom->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Left: the nine texts. Version and Release Date share a row; the mail and
    // site buttons stand beside their addresses.
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    auto label = [&](int box) { return lblInfo[size_t(kBoxLabel[box])]; };
    form->addWidget(label(0), 0, 0);
    form->addWidget(txtInfo[0], 0, 1, 1, 4);
    form->addWidget(label(1), 1, 0);
    form->addWidget(txtInfo[1], 1, 1, 1, 4);
    form->addWidget(label(2), 2, 0);
    form->addWidget(txtInfo[2], 2, 1);
    form->addWidget(label(3), 2, 2, Qt::AlignRight);
    form->addWidget(txtInfo[3], 2, 3, 1, 2);
    form->addWidget(label(4), 3, 0);
    form->addWidget(txtInfo[4], 3, 1, 1, 3);
    form->addWidget(cmdMail, 3, 4);
    form->addWidget(label(5), 4, 0);
    form->addWidget(txtInfo[5], 4, 1, 1, 3);
    form->addWidget(cmdSite, 4, 4);
    for (int box = 6; box < 9; ++box) {
        form->addWidget(label(box), box - 1, 0, Qt::AlignTop);
        form->addWidget(txtInfo[size_t(box)], box - 1, 1, 1, 4);
    }
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    form->setRowStretch(6, 1);
    form->setRowStretch(7, 2);

    // Right: the screenshot over the custom streams.
    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    side->addWidget(lblPreview);
    side->addWidget(picThm, 3);
    auto* customRow = new QHBoxLayout;
    customRow->addWidget(lblCustom);
    customRow->addWidget(cboCustom, 1);
    side->addSpacing(6);
    side->addLayout(customRow);
    side->addWidget(txtCustom, 2);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addLayout(form, 3);
    columns->addLayout(side, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdateFace);
    buttons->addStretch(1);
    buttons->addWidget(Command1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(12);
    outer->addLayout(columns, 1);
    outer->addLayout(buttons);

    setTabOrder(txtInfo[0], txtInfo[1]);
    for (int i = 1; i < 4; ++i)
        setTabOrder(txtInfo[size_t(i)], txtInfo[size_t(i + 1)]);
    setTabOrder(txtInfo[4], cmdMail);
    setTabOrder(cmdMail, txtInfo[5]);
    setTabOrder(txtInfo[5], cmdSite);
    setTabOrder(cmdSite, txtInfo[6]);
    setTabOrder(txtInfo[6], txtInfo[7]);
    setTabOrder(txtInfo[7], txtInfo[8]);
    setTabOrder(txtInfo[8], cboCustom);
    setTabOrder(cboCustom, txtCustom);
    setTabOrder(txtCustom, cmdUpdateFace);
    setTabOrder(cmdUpdateFace, Command1);

    connect(cboCustom, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cboCustom_Click(index);
    });
    connect(cmdMail, &QPushButton::clicked, this, &frmReadVPT::cmdMail_Click);
    connect(cmdSite, &QPushButton::clicked, this, &frmReadVPT::cmdSite_Click);
    connect(cmdUpdateFace, &QPushButton::clicked, this, &frmReadVPT::cmdUpdateFace_Click);
    connect(Command1, &QPushButton::clicked, this, &frmReadVPT::Command1_Click);

    resizeWithinScreen(this, QSize(980, 640));
}

frmReadVPT::~frmReadVPT() = default;

QString frmReadVPT::infoText(int index) const
{
    QWidget* box = txtInfo.at(size_t(index));
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

void frmReadVPT::setInfoText(int index, const QString& text)
{
    QWidget* box = txtInfo.at(size_t(index));
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setText(text);
        line->setCursorPosition(0);
    } else {
        static_cast<QPlainTextEdit*>(box)->setPlainText(text);
    }
}

void frmReadVPT::StartUP(const QString& strTableName)
{
    loadTable(strTableName);
    exec();
}

namespace {

// What the window shows of a table file, read in one go off the window's thread.
struct LoadedTable {
    QStringList custom;
    int elements = 0;
    QImage screenshot;
    std::array<QString, 9> texts;
};

LoadedTable readLoadedTable(const QString& fileName, const std::array<QString, 9>& tags)
{
    runTableFileReadHook(fileName);
    LoadedTable t;
    const TableInfoFile file(fileName);
    t.elements = file.listCustomStreams(&t.custom);
    file.readScreenshot(&t.screenshot);
    for (size_t i = 0; i < tags.size(); ++i)
        t.texts[i] = file.readText(tags[i]);
    return t;
}

} // namespace

void frmReadVPT::loadTable(const QString& strTableName)
{
    m_fileName = strTableName;

    // Everything belongs to the file now shown.
    m_customStreams.clear();
    m_customCount = 0;
    {
        const QSignalBlocker block(cboCustom);
        cboCustom->clear();
    }
    txtCustom->clear();
    picThm->clear();
    for (int i = 0; i < 9; ++i)
        setInfoText(i, QString());

    std::array<QString, 9> tags;
    for (size_t i = 0; i < tags.size(); ++i)
        tags[i] = txtInfo[i]->property("tag").toString();
    const int request = ++m_loadRequest;
    m_loading = true;
    // Nothing to copy into the record until the file's texts are in the boxes.
    cmdUpdateFace->setEnabled(false);
    auto* watcher = new QFutureWatcher<LoadedTable>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request != m_loadRequest)
            return; // another table was asked for meanwhile
        const LoadedTable t = watcher->result();
        m_customStreams = t.custom;
        m_customCount = t.elements;
        if (m_customCount != 0) {
            const QSignalBlocker block(cboCustom);
            for (const QString& name : std::as_const(m_customStreams))
                cboCustom->addItem(name);
            // Nothing is picked until the user picks.
            cboCustom->setCurrentIndex(-1);
        }
        if (!t.screenshot.isNull())
            picThm->setPicture(t.screenshot);
        for (int i = 0; i < 9; ++i)
            setInfoText(i, t.texts[size_t(i)]);
        m_loading = false;
        cmdUpdateFace->setEnabled(true);
        Q_EMIT loaded();
    });
    watcher->setFuture(QtConcurrent::run(readLoadedTable, strTableName, tags));
}

void frmReadVPT::cboCustom_Click(int index)
{
    if (index < 0 || index >= cboCustom->count())
        return;
    txtCustom->setPlainText(ReadTableInfoStream(m_fileName, cboCustom->itemText(index)));
}

void frmReadVPT::cmdMail_Click()
{
    const QString address = infoText(4);
    if (address.left(7).compare(QLatin1String("mailto:"), Qt::CaseInsensitive) == 0) {
        // Already a mail address. It comes from a stranger's table file, so only its
        // subject and body go along: a mail program may honour "attach=" and the like.
        QUrl url(address, QUrl::TolerantMode);
        const QUrlQuery given(url);
        QUrlQuery kept;
        for (const auto& item : given.queryItems(QUrl::FullyEncoded))
            if (item.first.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0
                || item.first.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0)
                kept.addQueryItem(item.first, item.second);
        url.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
        openAddress(address, url);
        return;
    }
    const QString subject = infoText(0);
    const QString shown = QStringLiteral("Mailto:") + address + QStringLiteral("?subject=") + subject;
    // Encoded, so blanks, "&" or "#" in the address or the table's name still
    // make one address with the whole name as subject.
    const QByteArray encoded = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(address, "@")
        + QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(subject);
    openAddress(shown, QUrl::fromEncoded(encoded, QUrl::StrictMode));
}

void frmReadVPT::cmdSite_Click()
{
    QString address = infoText(5);
    // A secure address is opened as it stands, like a plain web one.
    if (address.left(7).toUpper() != QLatin1String("HTTP://")
        && address.left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) != 0)
        address = QStringLiteral("http://") + address;
    openAddress(address, QUrl(address, QUrl::TolerantMode));
}

void frmReadVPT::openAddress(const QString& address, const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const bool allowed = url.isValid()
        && (scheme == QLatin1String("mailto") || scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (allowed && m_openUrl && m_openUrl(url))
        return;
    if (m_ctx.prompts)
        m_ctx.prompts->message(this, QStringLiteral("Cannot open site: ") + address, applicationTitle(),
                               PromptIcon::Information, PromptButtons::Ok);
}

void frmReadVPT::cmdUpdateFace_Click()
{
    if (!m_main)
        return;
    // Each step runs whatever became of the one before.
    const struct {
        int info;
        int detail;
    } copies[] = {{0, 2}, {1, 4}, {2, 5}, {6, 9}};
    for (const auto& c : copies) {
        const QString text = infoText(c.info);
        if (!isBlank(text))
            m_main->setDetailText(c.detail, text); // as shown, blanks included
    }
    const QString company = ReadTableInfoStream(m_fileName, QStringLiteral("CompanyName"));
    const QString year = ReadTableInfoStream(m_fileName, QStringLiteral("CompanyYear"));
    if (!company.isEmpty())
        m_main->setDetailText(6, company);
    if (!year.isEmpty())
        m_main->setDetailText(1, year);
    m_main->cmdChange_Click();

    const QString rules = infoText(8);
    if (!isBlank(rules))
        m_main->setDetailText(12, rules);
    m_main->cmdSaveRules_Click();
}

void frmReadVPT::Command1_Click()
{
    close();
}

void showTableInfo(AppContext& ctx, MainWindowApi* main, const QString& selectedTag)
{
    QWidget* owner = main ? main->mainWidget() : nullptr;
    if (!HasTableInfo(selectedTag)) {
        if (ctx.prompts)
            ctx.prompts->message(owner, QStringLiteral("There is no table Information for this table"),
                                 QStringLiteral("Table Info"), PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    frmReadVPT window(ctx, main, owner);
    window.StartUP(selectedTag);
}

} // namespace ludora
