#include "vps/ui/vpsdetailsbox.h"

#include "core/appcontext.h"
#include "dialogs/ui/desktopopener.h"
#include "ui/elidinglabel.h"
#include "ui/prompts.h"
#include "vps/vpsdatabase.h"
#include "vps/vpsnetsettings.h"
#include "vps/vpsupdates.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace ludora {

namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString link(const QString& address, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(escaped(address), escaped(text));
}

QString idText(const QString& id)
{
    return id.isEmpty() ? QString() : QStringLiteral("id ") + id;
}

ElidingLabel* idLabel(const char* name, QWidget* parent)
{
    auto* label = new ElidingLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setElideMode(Qt::ElideRight);
    label->setForegroundRole(QPalette::PlaceholderText); // quieter than the names, in any theme
    return label;
}

QLabel* richLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(false); // through openLink: only http and https go out
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

VpsDetailsBox::VpsDetailsBox(AppContext& ctx, QWidget* parent) : QFrame(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("vpsDetails"));
    setFrameShape(QFrame::StyledPanel);
    lblVpsGame = richLabel("lblVpsGame", this);
    lblVpsRelease = richLabel("lblVpsRelease", this);
    lblVpsPage = richLabel("lblVpsPage", this);
    lblVpsUpdate = richLabel("lblVpsUpdate", this);
    lblVpsGameId = idLabel("lblVpsGameId", this);
    lblVpsReleaseId = idLabel("lblVpsReleaseId", this);
    lblVpsUpdate->setStyleSheet(QStringLiteral("QLabel#lblVpsUpdate { color: #a04000; font-weight: bold; }"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    auto* gameCaption = new QLabel(QStringLiteral("VPS Game"), this);
    auto* releaseCaption = new QLabel(QStringLiteral("Release"), this);
    // Captions and ids beside the first line of a text that wraps.
    grid->addWidget(gameCaption, 0, 0, Qt::AlignTop);
    grid->addWidget(lblVpsGame, 0, 1);
    grid->addWidget(lblVpsGameId, 0, 2, Qt::AlignTop);
    grid->addWidget(releaseCaption, 1, 0, Qt::AlignTop);
    grid->addWidget(lblVpsRelease, 1, 1);
    grid->addWidget(lblVpsReleaseId, 1, 2, Qt::AlignTop);
    grid->addWidget(lblVpsPage, 2, 1, 1, 2);
    grid->addWidget(lblVpsUpdate, 3, 0, 1, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(0, 64);

    for (QLabel* l : {lblVpsGame, lblVpsRelease, lblVpsPage, lblVpsUpdate})
        connect(l, &QLabel::linkActivated, this, &VpsDetailsBox::openLink);
    connect(&m_loading, &QFutureWatcher<std::shared_ptr<const VpsDatabase>>::finished, this, &VpsDetailsBox::onLoaded);
    clearTable();
}

VpsDetailsBox::~VpsDetailsBox() = default;

VpsDetailsBox::FileStamp VpsDetailsBox::stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {path, {}, -1};
    return {path, info.lastModified(), info.size()};
}

void VpsDetailsBox::onLoaded()
{
    m_reading = false;
    m_vps = m_loading.future().result(); // null when the file could not be read
    m_loadedStamp = m_loadingStamp;
    // Shown again through the stamp check: a file that changed meanwhile is read again.
    if (m_gameId.isEmpty())
        return;
    // Copies: showTable starts by clearing the members.
    const QString gameId = m_gameId;
    const QString tableFileId = m_tableFileId;
    const QDateTime fileDate = m_fileDate;
    showTable(gameId, tableFileId, fileDate);
}

void VpsDetailsBox::clearTable()
{
    m_gameId.clear();
    m_tableFileId.clear();
    m_fileDate = {};
    for (QLabel* l : {lblVpsGame, lblVpsRelease, lblVpsPage, lblVpsUpdate})
        l->clear();
    lblVpsGameId->setText(QString());
    lblVpsReleaseId->setText(QString());
    lblVpsUpdate->hide();
    hide();
}

void VpsDetailsBox::showTable(const QString& gameId, const QString& tableFileId, const QDateTime& fileDate)
{
    clearTable();
    if (gameId.trimmed().isEmpty())
        return;
    m_gameId = gameId;
    m_tableFileId = tableFileId;
    m_fileDate = fileDate;
    show();
    const FileStamp stamp = stampOf(vpsDatabaseTarget(m_ctx));
    if (stamp.size < 0)
        return fill(nullptr); // no database: the ids and the page link only
    if (stamp == m_loadedStamp)
        return fill(m_vps.get());
    lblVpsGame->setText(QStringLiteral("<i>Reading the VPS database...</i>"));
    lblVpsGameId->setText(idText(gameId));
    if (m_reading && m_loadingStamp == stamp)
        return; // onLoaded shows the table
    m_loadingStamp = stamp;
    m_reading = true;
    m_loading.setFuture(QtConcurrent::run([path = stamp.path]() -> std::shared_ptr<const VpsDatabase> {
        std::optional<VpsDatabase> loaded = VpsDatabase::load(path);
        return loaded ? std::make_shared<const VpsDatabase>(std::move(*loaded)) : nullptr;
    }));
}

void VpsDetailsBox::fill(const VpsDatabase* vps)
{
    const QString gameId = m_gameId;
    const QString tableFileId = m_tableFileId;
    const VpsGame* game = vps ? vps->game(gameId) : nullptr;
    const VpsTableFile* release = vps && !tableFileId.isEmpty() ? vps->tableFile(tableFileId) : nullptr;

    // The ids are shown even when the database is missing or no longer has them.
    lblVpsGame->setText(game ? escaped(game->title()) : QStringLiteral("<i>not in the VPS database</i>"));
    lblVpsGameId->setText(idText(gameId));
    if (!tableFileId.isEmpty()) {
        QString text;
        if (release) {
            QStringList parts;
            if (!release->authors.isEmpty())
                parts << release->authorsText();
            if (!release->version.isEmpty())
                parts << release->version;
            if (!release->tableFormat.isEmpty())
                parts << release->tableFormat;
            text = escaped(parts.join(QStringLiteral(", ")));
        } else {
            text = QStringLiteral("<i>not in the VPS database</i>");
        }
        lblVpsRelease->setText(text);
        lblVpsReleaseId->setText(idText(tableFileId));
    } else {
        lblVpsRelease->setText(QStringLiteral("<i>no release chosen</i>"));
    }
    lblVpsPage->setText(
        link(vpsGamePageUrl(gameId, tableFileId), QStringLiteral("Open on the Virtual Pinball Spreadsheet")));

    if (vps && game) {
        if (const std::optional<VpsUpdate> update = findVpsUpdate(*vps, gameId, tableFileId)) {
            QString text = escaped(update->message());
            if (!update->url.isEmpty())
                text += QStringLiteral("&nbsp;&nbsp;") + link(update->url, QStringLiteral("Download"));
            lblVpsUpdate->setText(text);
            lblVpsUpdate->setToolTip(update->url);
            lblVpsUpdate->show();
        }
    }
    Q_EMIT filled();
}

void VpsDetailsBox::openLink(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool allowed = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (allowed && openWithDesktop(url))
        return;
    if (m_ctx.prompts)
        m_ctx.prompts->message(this, QStringLiteral("Cannot open site: ") + address, applicationTitle(),
                               PromptIcon::Information, PromptButtons::Ok);
}

} // namespace ludora
