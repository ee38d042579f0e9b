#include "scores/ui/highscoresbox.h"

#include "core/appcontext.h"
#include "scores/nvmaplibrary.h"
#include "scores/scorestext.h"
#include "standalone/pinmamefolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace ludora {

namespace {

// A table that asks for the height of its rows but can be squeezed to nothing:
// the Details page shares its spare height between the notes and the scores.
class ScoreTable : public QTableWidget {
public:
    ScoreTable() : QTableWidget(0, 3) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); }
    QSize sizeHint() const override { return {QTableWidget::sizeHint().width(), property("wantedHeight").toInt()}; }
    QSize minimumSizeHint() const override { return {QTableWidget::minimumSizeHint().width(), 0}; }
};

QTableWidget* scoreTable(const char* name, const QString& first)
{
    auto* t = new ScoreTable;
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels({first, QStringLiteral("Initials"), QStringLiteral("Score")});
    t->verticalHeader()->hide();
    // Rows of one line of text: the page has room for a few of them.
    const int rowHeight = t->fontMetrics().height() + 4;
    t->verticalHeader()->setMinimumSectionSize(rowHeight);
    t->verticalHeader()->setDefaultSectionSize(rowHeight);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setFocusPolicy(Qt::TabFocus);
    t->setShowGrid(false);
    t->setAlternatingRowColors(true);
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    t->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return t;
}

QTableWidgetItem* item(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* i = new QTableWidgetItem(text);
    i->setTextAlignment(align);
    return i;
}

void fill(QTableWidget* t, const QList<ScoreLine>& lines, bool ranks, int visibleRows)
{
    t->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const ScoreLine& l = lines.at(r);
        // High scores by their short label ("GC", "1st"), else by place.
        const QString first = ranks ? (l.shortLabel.isEmpty() ? QString::number(r + 1) : l.shortLabel) : l.label;
        t->setItem(r, 0, item(first));
        t->item(r, 0)->setToolTip(l.label);
        t->setItem(r, 1, item(l.initials.value_or(QString()).trimmed()));
        t->setItem(r, 2, item(l.score ? scoreText(l) : l.problem, Qt::AlignRight | Qt::AlignVCenter));
    }
    // Asks for its rows, up to visibleRows, and takes what the page has left;
    // the rest scroll.
    const int rows = std::min(int(lines.size()), visibleRows);
    int height = t->horizontalHeader()->sizeHint().height() + 2 * t->frameWidth();
    for (int r = 0; r < rows; ++r)
        height += t->verticalHeader()->sectionSize(r);
    t->setProperty("wantedHeight", height);
    t->updateGeometry();
    t->setVisible(!lines.isEmpty());
}

} // namespace

HighScoresBox::HighScoresBox(AppContext& ctx, QWidget* parent) : QFrame(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("highScores"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(3);
    auto* title = new QLabel(QStringLiteral("High Scores"));
    title->setObjectName(QStringLiteral("lblScoresTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lblScoresState = new QLabel;
    lblScoresState->setObjectName(QStringLiteral("lblScoresState"));
    lblScoresState->setTextFormat(Qt::PlainText);
    // One line whatever it says: a long reason is cut, in full in the tooltip.
    lblScoresState->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tblHighScores = scoreTable("tblHighScores", QStringLiteral("Rank"));
    tblChampions = scoreTable("tblChampions", QStringLiteral("Champion"));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(title);
    heading->addWidget(lblScoresState, 1);
    layout->addLayout(heading);
    layout->addWidget(tblHighScores);
    layout->addWidget(tblChampions);
    layout->addStretch(1);
    connect(&m_read, &QFutureWatcher<TableScores>::finished, this, &HighScoresBox::onRead);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &HighScoresBox::refresh);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &HighScoresBox::refresh);
    clearTable();
}

HighScoresBox::~HighScoresBox()
{
    // The read in flight holds nothing of the box's; it is waited for so that
    // its thread does not outlive the program's objects.
    m_read.waitForFinished();
}

void HighScoresBox::clearTable()
{
    ++m_generation;
    m_tablePath.clear();
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    lblScoresState->clear();
    fill(tblHighScores, {}, true, 0);
    fill(tblChampions, {}, false, 0);
}

void HighScoresBox::showTable(const QString& tablePath)
{
    clearTable();
    m_tablePath = tablePath;
    lblScoresState->setText(QStringLiteral("Reading\u2026"));
    startRead();
}

void HighScoresBox::refresh()
{
    if (m_tablePath.isEmpty())
        return;
    if (m_reading) {
        m_again = true;
        return;
    }
    startRead();
}

void HighScoresBox::startRead()
{
    m_reading = true;
    m_again = false;
    m_readGeneration = m_generation;
    const QString path = m_tablePath;
    const QString maps = NvMapLibrary::findFolder(m_ctx.dataFolder);
    m_read.setFuture(QtConcurrent::run([path, maps] { return scoresOfTable(path, NvMapLibrary::forFolder(maps)); }));
}

void HighScoresBox::onRead()
{
    m_reading = false;
    const TableScores scores = m_read.result();
    if (m_readGeneration != m_generation) {
        // Another table was shown meanwhile: its own read starts now.
        if (!m_tablePath.isEmpty())
            startRead();
        return;
    }
    if (m_again) {
        startRead();
        return;
    }
    show(scores);
    watch(m_tablePath, scores);
    Q_EMIT filled();
}

void HighScoresBox::show(const TableScores& t)
{
    if (t.state != TableScores::State::Scores) {
        lblScoresState->setText(t.reason);
        lblScoresState->setToolTip(t.reason);
        fill(tblHighScores, {}, true, 0);
        fill(tblChampions, {}, false, 0);
        return;
    }
    QString state = t.scores.source.endsWith(QLatin1String(".nv"))
        ? QStringLiteral("ROM ") + t.scores.rom
        : QStringLiteral("Saved by the table as ") + t.scores.rom;
    if (!t.scores.badChecksums.isEmpty())
        state += QStringLiteral(" \u2014 bad checksum: ") + t.scores.badChecksums.join(QStringLiteral(", "));
    lblScoresState->setText(state);
    lblScoresState->setToolTip(t.scores.source);
    fill(tblHighScores, t.scores.highScores, true, 12);
    fill(tblChampions, t.scores.modeChampions, false, 12);
}

void HighScoresBox::watch(const QString& tablePath, const TableScores& t)
{
    const QStringList old = m_watcher.files() + m_watcher.directories();
    if (!old.isEmpty())
        m_watcher.removePaths(old);
    // The game's memory is written when a game ends: the file read, and the
    // folders where a first .nv file or store would appear.
    QStringList paths;
    if (!t.scores.source.isEmpty())
        paths << t.scores.source;
    const QString tableDir = QFileInfo(tablePath).absolutePath();
    paths << tableDir << tableDir + QStringLiteral("/user");
    for (const QString& folder : pinmameFolders(tablePath))
        paths << folder << folder + QStringLiteral("/nvram");
    QStringList existing;
    for (const QString& p : paths)
        if (QFileInfo::exists(p) && !existing.contains(p))
            existing << p;
    if (!existing.isEmpty())
        m_watcher.addPaths(existing);
}

} // namespace ludora
